# Imported targets for the system libraries (Debian 12 packages).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
add_library(Tessarin::cryptopp ALIAS PkgConfig::CRYPTOPP)

# OpenSSL's libcrypto: its BLAKE2b/BLAKE2s run as fast as b2sum, far ahead of Crypto++ 8.7's and LibB2's here.
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
add_library(Tessarin::libcrypto ALIAS PkgConfig::LIBCRYPTO)

pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
add_library(Tessarin::xxhash ALIAS PkgConfig::XXHASH)

# The static LibRHash: it carries EDON-R 224 and 384, which the shared library does not export.
find_path(RHASH_INCLUDE_DIR rhash.h REQUIRED)
find_library(RHASH_STATIC_LIBRARY NAMES librhash.a REQUIRED)
add_library(Tessarin::rhash STATIC IMPORTED GLOBAL)
set_target_properties(Tessarin::rhash PROPERTIES
    IMPORTED_LOCATION "${RHASH_STATIC_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RHASH_INCLUDE_DIR}")
# The EDON-R functions are used through the library's private context layout (hashing/detail/rhash_edonr.h),
# checked against LibRHash 1.4.3 only: any other version must be checked anew before it is built against.
set(TESSARIN_RHASH_VERSION_CHECKED 01040300)
try_run(RHASH_VERSION_RAN RHASH_VERSION_BUILT ${CMAKE_BINARY_DIR}/rhash_version
    ${CMAKE_CURRENT_LIST_DIR}/RhashVersion.c
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${RHASH_INCLUDE_DIR}"
    LINK_LIBRARIES ${RHASH_STATIC_LIBRARY}
    RUN_OUTPUT_VARIABLE RHASH_VERSION_FOUND)
if(NOT RHASH_VERSION_BUILT OR NOT RHASH_VERSION_RAN EQUAL 0)
    message(FATAL_ERROR "Cannot tell the version of LibRHash (${RHASH_STATIC_LIBRARY}): the EDON-R rows rely on "
        "the private layout of LibRHash 1.4.3 and are built against that version only.")
elseif(NOT RHASH_VERSION_FOUND STREQUAL TESSARIN_RHASH_VERSION_CHECKED)
    message(FATAL_ERROR "LibRHash ${RHASH_VERSION_FOUND} found (${RHASH_STATIC_LIBRARY}), but the EDON-R rows rely on "
        "the private context layout of LibRHash 1.4.3 (version 01040300): check hashing/detail/rhash_edonr.h "
        "against the new version's edonr.h, then update TESSARIN_RHASH_VERSION_CHECKED.")
endif()

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test DBus)
