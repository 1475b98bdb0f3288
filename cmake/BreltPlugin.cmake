# The plug-in deliverables and the one compilation of JUCE's modules.

include_guard(GLOBAL)

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian's JUCE has no bundled codecs: FLAC and Ogg Vorbis come from the system.
pkg_check_modules(BRELT_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

set(BRELT_AAX_SDK_PATH "" CACHE PATH "Path to the AAX SDK; the AAX format is built only when it is given")

set(brelt_formats VST3 Standalone)
if(BRELT_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${BRELT_AAX_SDK_PATH}")
    list(APPEND brelt_formats AAX)
endif()

juce_add_plugin(BRELT
    PRODUCT_NAME "BRELT"
    COMPANY_NAME "tavrel"
    VERSION 1.1.0
    PLUGIN_MANUFACTURER_CODE Tavr
    PLUGIN_CODE Brlt
    FORMATS ${brelt_formats}
    VST3_CATEGORIES Fx
    AAX_IDENTIFIER com.tavrel.BRELT
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The shared-code target holds the only compilation of JUCE's modules; every JUCE-side library,
# test and tool links it.
target_link_libraries(BRELT
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        PkgConfig::BRELT_CODECS
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(BRELT
    PUBLIC
        # Without this the VST3 class identifiers would be derived from a VST2 identifier.
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        # Outside release builds every jassert is reported through juce::Logger, where the test
        # harness turns it into a test failure.
        $<$<NOT:$<CONFIG:Release>>:JUCE_LOG_ASSERTIONS=1>)

set_target_properties(BRELT PROPERTIES POSITION_INDEPENDENT_CODE ON)

# What a JUCE-side library or test needs to compile against the shared code. It is linked
# privately, so the shared code's definitions never leak into the format wrappers, which carry
# their own JucePlugin_Build_* values.
add_library(brelt_juce_usage INTERFACE)
target_include_directories(brelt_juce_usage INTERFACE $<TARGET_PROPERTY:BRELT,INCLUDE_DIRECTORIES>)
target_compile_definitions(brelt_juce_usage INTERFACE $<TARGET_PROPERTY:BRELT,COMPILE_DEFINITIONS>)
target_link_libraries(brelt_juce_usage INTERFACE BRELT)

# A loadable module that is never unmapped once loaded, whatever its host does: a file analysis
# left to end on its own after the plug-in closed runs the module's code, and would crash the host
# the moment its module went. (glibc's dlclose leaves a module marked this way in place.)
function(brelt_keep_loaded target)
    target_link_options(${target} PRIVATE "LINKER:-z,nodelete")
endfunction()

# The format wrappers call createPluginFilter, which the plug-in's entry defines; those a host
# loads as a module stay loaded.
function(brelt_link_plugin_formats)
    foreach(format ${brelt_formats})
        target_link_libraries(BRELT_${format} PRIVATE brelt_entry)

        get_target_property(type BRELT_${format} TYPE)
        if(type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
            brelt_keep_loaded(BRELT_${format})
        endif()
    endforeach()
endfunction()
