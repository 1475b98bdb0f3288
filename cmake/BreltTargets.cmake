# Target helpers shared by every folder of the project.

include_guard(GLOBAL)

set(BRELT_WARNING_FLAGS -Wall -Wextra)

macro(brelt_configure_sanitizers)
    if(BRELT_SANITIZE STREQUAL "address")
        add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined)
    elseif(BRELT_SANITIZE STREQUAL "thread")
        add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
        add_link_options(-fsanitize=thread)
    elseif(NOT BRELT_SANITIZE STREQUAL "")
        message(FATAL_ERROR "BRELT_SANITIZE must be empty, 'address' or 'thread', not '${BRELT_SANITIZE}'")
    endif()
endmacro()

function(_brelt_set_library_properties target)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_features(${target} PUBLIC cxx_std_17)
    target_compile_options(${target} PRIVATE ${BRELT_WARNING_FLAGS})
    # These libraries end up inside the plug-in's shared object.
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A plain C++17 library: never sees JUCE. The DSP and engine code relies on exact IEEE behaviour,
# so no contraction of multiply-adds anywhere in these layers.
function(brelt_add_core_library target)
    add_library(${target} STATIC ${ARGN})
    _brelt_set_library_properties(${target})
    target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()

# A library on the JUCE side. It compiles against the JUCE module headers and the plug-in's
# definitions, and links the JUCE code compiled once in the plug-in's shared-code target.
function(brelt_add_juce_library target)
    add_library(${target} STATIC ${ARGN})
    _brelt_set_library_properties(${target})
    target_link_libraries(${target} PRIVATE brelt_juce_usage)
endfunction()

# brelt_add_tests(NAME exe PREFIX prefix SOURCES ... [LINK ...] [JUCE] [LABELS ...])
function(brelt_add_tests)
    cmake_parse_arguments(ARG "JUCE" "NAME;PREFIX" "SOURCES;LINK;LABELS" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_PREFIX OR NOT ARG_SOURCES)
        message(FATAL_ERROR "brelt_add_tests needs NAME, PREFIX and SOURCES")
    endif()

    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${ARG_NAME} PRIVATE ${BRELT_WARNING_FLAGS})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)

    if(ARG_JUCE)
        if(NOT BRELT_WITH_JUCE)
            message(FATAL_ERROR "${ARG_NAME} needs JUCE; guard it with if(BRELT_WITH_JUCE)")
        endif()
        target_link_libraries(${ARG_NAME} PRIVATE brelt_test_harness brelt_juce_usage)
    else()
        target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
    endif()

    set(properties TIMEOUT 600)
    if(ARG_LABELS)
        string(REPLACE ";" "," labels "${ARG_LABELS}")
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()

    gtest_discover_tests(${ARG_NAME}
        TEST_PREFIX "${ARG_PREFIX}."
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES ${properties})
endfunction()

# brelt_add_benchmark(NAME exe SOURCES ... [LINK ...])
function(brelt_add_benchmark)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINK" ${ARGN})
    if(NOT BRELT_BUILD_BENCHMARKS)
        return()
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${ARG_NAME} PRIVATE ${BRELT_WARNING_FLAGS})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
endfunction()
