# qv_add_test(<name> SOURCES <files...> LIBS <targets...> [SHARDS <n>] [SERIAL <filter>])
# One test program per library keeps linking cheap. ctest runs each program
# once, or in <n> shards run side by side: starting a program per case costs
# more than most cases do. A failing run prints the failing cases whole.
# The cases that the gtest filter SERIAL names (ones that keep time with a
# real-time device) run on their own, with nothing else beside them.
function(qv_add_test name)
  cmake_parse_arguments(ARG "" "SHARDS;SERIAL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Test code is compiled for the compiler's sake: line tables are enough for
  # a backtrace, and full optimisation buys the tests nothing.
  target_compile_options(${name} PRIVATE -g1 $<$<CONFIG:RelWithDebInfo>:-O1>)
  # GoogleTest's header is most of what a test file costs to compile.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(filter)
  if(ARG_SERIAL)
    set(filter --gtest_filter=-${ARG_SERIAL})
    add_test(NAME ${name}.serial COMMAND ${name} --gtest_brief=1 --gtest_filter=${ARG_SERIAL}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${name}.serial PROPERTIES RUN_SERIAL TRUE)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test_name ${name})
    if(ARG_SHARDS GREATER 1)
      set(test_name ${name}.${shard})
    endif()
    add_test(NAME ${test_name} COMMAND ${name} --gtest_brief=1 ${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# qv_glob_sources(<sources-var> <tests-var> <folders...>)
# The .cpp files of the folders and every folder below them, split into code
# and *_test.cpp. A file in a new subfolder is built without being listed.
function(qv_glob_sources sources_var tests_var)
  set(sources)
  set(tests)
  foreach(folder ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(f ${found})
      if(f MATCHES "/testing/")
        # Fixtures shared by tests are listed by the test program that uses them.
      elseif(f MATCHES "_test\\.cpp$")
        list(APPEND tests ${f})
      else()
        list(APPEND sources ${f})
      endif()
    endforeach()
  endforeach()
  set(${sources_var} ${sources} PARENT_SCOPE)
  set(${tests_var} ${tests} PARENT_SCOPE)
endfunction()

# qv_include_view(<target> <view> <folder>... [PREFIX <name>])
# Headers are included by their folder ("base/errors.h", "qvui/lua/lua_api.h").
# A target sees only the folders it is given here and those of the targets it
# links: build/views/<view> holds a link per folder, so an include of a folder
# that is not a dependency fails to compile. With PREFIX, the one folder is
# seen under that name.
function(qv_include_view target view)
  cmake_parse_arguments(ARG "" "PREFIX" "" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/views/${view})
  file(MAKE_DIRECTORY ${dir})
  # Links left from an earlier configuration go (the links, not what they name).
  file(GLOB old LIST_DIRECTORIES true ${dir}/*)
  if(old)
    file(REMOVE ${old})
  endif()
  foreach(folder ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(source ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_PREFIX)
      set(link ${dir}/${ARG_PREFIX})
    else()
      get_filename_component(name ${folder} NAME)
      set(link ${dir}/${name})
    endif()
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${dir})
endfunction()
