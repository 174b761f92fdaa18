# kvl_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One QtTest executable, run by CTest offscreen with its own configuration folder. Under the
# sanitizers LeakSanitizer is on: a leak fails the test, except the toolkit's and the system
# libraries' own allocations listed in lsan.supp. The sanitizer runtime of GCC 12 can take a
# block of dynamic thread-local storage for one laid out by a glibc older than 2.25 and crash its
# leak check at the end of a test that passed; it is told not to follow those blocks
# (intercept_tls_get_addr=0).
set(KVL_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
function(kvl_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kvl_testsupport Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(cfg ${CMAKE_BINARY_DIR}/tests/config/${name})
  file(MAKE_DIRECTORY ${cfg})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${cfg};KVL_TEST_ASSETS=${KVL_APP_DIR};ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${KVL_LSAN_SUPPRESSIONS}:print_suppressions=0"
    TIMEOUT 300)
endfunction()
