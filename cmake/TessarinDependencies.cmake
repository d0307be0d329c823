# Imported targets for the system libraries (Debian 12 packages).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
add_library(Tessarin::cryptopp ALIAS PkgConfig::CRYPTOPP)

# LibB2: BLAKE2b/BLAKE2s with vectorised compression.
pkg_check_modules(LIBB2 REQUIRED IMPORTED_TARGET libb2)
add_library(Tessarin::b2 ALIAS PkgConfig::LIBB2)

pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
add_library(Tessarin::xxhash ALIAS PkgConfig::XXHASH)

# The static LibRHash: it carries EDON-R 224 and 384, which the shared library does not export.
find_path(RHASH_INCLUDE_DIR rhash.h REQUIRED)
find_library(RHASH_STATIC_LIBRARY NAMES librhash.a REQUIRED)
add_library(Tessarin::rhash STATIC IMPORTED GLOBAL)
set_target_properties(Tessarin::rhash PROPERTIES
    IMPORTED_LOCATION "${RHASH_STATIC_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RHASH_INCLUDE_DIR}")

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test DBus)
