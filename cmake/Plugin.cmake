# The plug-in: processor, editor and emblem, packaged as a VST3 module.

juce_add_binary_data(VeskBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES "${PROJECT_SOURCE_DIR}/resources/emblema_pequeno.svg")
set_target_properties(VeskBinaryData PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# The plug-in's own sources, shared by the module and by the tests that build
# the processor and editor in-process.
file(GLOB _vesk_display_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/display/*.cpp")
add_library(vesk_plugin_code INTERFACE)
target_sources(vesk_plugin_code INTERFACE
    "${PROJECT_SOURCE_DIR}/engine/VeskAudioProcessor.cpp"
    ${_vesk_display_sources})
target_include_directories(vesk_plugin_code INTERFACE
    "${PROJECT_SOURCE_DIR}/engine"
    "${PROJECT_SOURCE_DIR}/display")
target_link_libraries(vesk_plugin_code INTERFACE
    vesk_engine
    VeskBinaryData
    vesk_juce_settings
    juce::juce_audio_processors
    juce::juce_gui_basics)

juce_add_plugin(VESK
    PRODUCT_NAME "VESK"
    COMPANY_NAME "Tobrevanesca"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Tbrv
    PLUGIN_CODE Vesk
    FORMATS VST3
    VST3_CATEGORIES Fx Analyzer
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_AUTO_MANIFEST TRUE)

target_link_libraries(VESK
    PRIVATE
        vesk_plugin_code
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Class identifiers follow the framework's own VST3 scheme: this plug-in
# replaces no older plug-in, so nothing is derived from other formats.
target_compile_definitions(VESK PUBLIC JUCE_VST3_CAN_REPLACE_VST2=0)

# On Linux and the BSDs the module exports its three entry points and nothing more.
# The framework already hides its own code; the version script also keeps the C++
# library's instantiations and unique symbols inside, which would otherwise make
# the loader keep the module mapped for the rest of the host's life. Windows and
# macOS keep what the framework does there.
if(UNIX AND NOT APPLE)
    set(_vesk_exports "${CMAKE_CURRENT_LIST_DIR}/module-exports.map")
    target_link_options(VESK_VST3 PRIVATE "LINKER:--version-script=${_vesk_exports}")
    set_property(TARGET VESK_VST3 APPEND PROPERTY LINK_DEPENDS "${_vesk_exports}")
endif()
