# One version for everything that shows it: the project version. Code gets
# it from a generated header (target qv_version); the bundle's Info.plist,
# the Windows version resource and moduleinfo.json get it from here too.
# Included as "generated/qv_version.h".
configure_file(${PROJECT_SOURCE_DIR}/cmake/qv_version.h.in
               ${PROJECT_BINARY_DIR}/generated-include/generated/qv_version.h @ONLY)
add_library(qv_version INTERFACE)
target_include_directories(qv_version INTERFACE ${PROJECT_BINARY_DIR}/generated-include)

# What the release shows about itself besides the version.
set(QV_COMPANY "Kelvidor")
set(QV_PRODUCT "Quorvel vibrato example")
set(QV_DESCRIPTION "Quorvel vibrato example, a mono vibrato VST 3 effect (64-bit)")
set(QV_COPYRIGHT_YEAR 2026)
set(QV_COPYRIGHT "Copyright (C) ${QV_COPYRIGHT_YEAR} ${QV_COMPANY}")
