// A progress bar on standard error, shown only when standard error is a
// terminal and the work has run long enough for a person to wait on it.
#pragma once

#include <chrono>
#include <cstdint>

namespace qvhost {

class ProgressBar {
public:
    // `total` units of work; `rate` turns units into seconds for the label.
    ProgressBar(std::int64_t total, double rate);
    ~ProgressBar() { finish(); }
    void update(std::int64_t done);
    // Clears the bar, if it was shown.
    void finish();

private:
    std::int64_t total_;
    double rate_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace qvhost
