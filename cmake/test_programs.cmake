# How ctest runs a GoogleTest program: as a few processes that each take every n-th test
# (GoogleTest's own sharding, through GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), not as one
# process per test. Most of our tests take milliseconds; starting a program that loads Qt
# costs more than that, far more under the sanitizers or Wine, and the build no longer runs
# every test program to list its tests.
#
#   veltrane_add_test_program(<target> NAME <name> [SHARDS <n>] [TIMEOUT <seconds>]
#                             [COST <seconds>] [ENVIRONMENT <VAR=value>...])
#
# The tests are <name> (one shard) or <name>.1of<n> .. <name>.<n>of<n>. Programs whose tests
# wait on real time (programs on pseudo-terminals) get more shards and a COST, so that ctest
# starts them first and runs them beside the rest. One test: the program's own
# --gtest_filter, or ctest -V for everything it printed.
function(veltrane_add_test_program target)
    cmake_parse_arguments(arg "" "NAME;SHARDS;TIMEOUT;COST" "ENVIRONMENT" ${ARGN})
    if(NOT arg_NAME)
        message(FATAL_ERROR "veltrane_add_test_program(${target}): NAME is missing")
    endif()
    if(NOT arg_SHARDS)
        set(arg_SHARDS 1)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    math(EXPR last "${arg_SHARDS} - 1")
    foreach(index RANGE ${last})
        if(arg_SHARDS EQUAL 1)
            set(test ${arg_NAME})
        else()
            math(EXPR number "${index} + 1")
            set(test ${arg_NAME}.${number}of${arg_SHARDS})
        endif()
        add_test(NAME ${test} COMMAND ${target} --gtest_color=no)
        set_tests_properties(${test} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${index};${arg_ENVIRONMENT}"
            TIMEOUT ${arg_TIMEOUT})
        if(arg_COST)
            set_tests_properties(${test} PROPERTIES COST ${arg_COST})
        endif()
    endforeach()
endfunction()
