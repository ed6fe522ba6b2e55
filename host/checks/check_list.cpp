/*
 * Collects the checks of the five groups once, on the first call, in the order in which they are
 * listed and run.
 */
#include "host/checks/check.h"

namespace qvhost {

const std::vector<Check>& allChecks()
{
    static const std::vector<Check> checks = [] {
        std::vector<Check> list;
        addLifecycleChecks(list);
        addBusChecks(list);
        addProcessingChecks(list);
        addStateChecks(list);
        addParameterChecks(list);
        return list;
    }();
    return checks;
}

}  // namespace qvhost
