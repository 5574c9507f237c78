# Locates the JUCE 8 tree and adds it to the build.
#
# VESK_JUCE_DIR points at a JUCE 8 source tree: scripts/build and scripts/test
# fetch the pinned one into the user's cache and pass it here; on another
# platform point it at your own JUCE 8.0.6 checkout.

set(VESK_JUCE_DIR "" CACHE PATH "Path to a JUCE 8 source tree")

if(NOT VESK_JUCE_DIR)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(_vesk_cache "$ENV{XDG_CACHE_HOME}")
    else()
        set(_vesk_cache "$ENV{HOME}/.cache")
    endif()
    set(VESK_JUCE_DIR "${_vesk_cache}/vesk/juce-8.0.6" CACHE PATH "Path to a JUCE 8 source tree" FORCE)
endif()

if(NOT EXISTS "${VESK_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE tree at '${VESK_JUCE_DIR}'. Run cmake/fetch-juce.sh (scripts/build does) "
                        "or pass -DVESK_JUCE_DIR=<your JUCE 8 checkout>.")
endif()

file(STRINGS "${VESK_JUCE_DIR}/CMakeLists.txt" _vesk_juce_project REGEX "project\\(JUCE VERSION")
if(NOT _vesk_juce_project MATCHES "VERSION 8\\.")
    message(FATAL_ERROR "'${VESK_JUCE_DIR}' is not a JUCE 8 tree (${_vesk_juce_project})")
endif()

add_subdirectory("${VESK_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Settings shared by every target that compiles the framework's modules.
add_library(vesk_juce_settings INTERFACE)
target_compile_definitions(vesk_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=0)
