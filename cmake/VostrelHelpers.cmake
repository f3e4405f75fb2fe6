# vostrel_library(<name> SOURCES <files...> [PUBLIC <targets...>] [PRIVATE <targets...>])
# One of the program's own libraries: a static library whose users include
# its headers as "<folder>/<header>.h" from src/, linked with what it needs
# (the warnings are the whole build's).
function(vostrel_library NAME)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${NAME} STATIC ${L_SOURCES})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()

# Every test runs without the developer's own service host setting, proxy and
# session bus: the variables are cleared (the bus is one where nothing
# listens) and the configuration folder is one that no test writes
# (tests/support/test_environment.cpp for the unit tests).
set(VOSTREL_TEST_CONFIG_HOME ${CMAKE_BINARY_DIR}/tests/no-config)
set(VOSTREL_TEST_ENVIRONMENT
    "VOSTREL_SERVICE_HOST=unset:" "XDG_CONFIG_HOME=set:${VOSTREL_TEST_CONFIG_HOME}"
    "http_proxy=unset:" "HTTP_PROXY=unset:" "https_proxy=unset:" "HTTPS_PROXY=unset:"
    "all_proxy=unset:" "ALL_PROXY=unset:" "no_proxy=unset:" "NO_PROXY=unset:"
    "DBUS_SESSION_BUS_ADDRESS=set:unix:path=${VOSTREL_TEST_CONFIG_HOME}/no-session-bus")

# add_unit_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <label>])
# Builds one GoogleTest executable and registers its cases with CTest, each
# named "<name>.<Suite>.<Case>" so that a run can pick whole executables, and
# each given five minutes at most.
function(add_unit_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  # An empty label list would swallow the next property's name.
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vostrel_test_environment vostrel_test_idioms
                                            GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${T_NAME}."
    PROPERTIES LABELS "${T_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               # A hang fails its test instead of stalling the whole run.
               TIMEOUT 300)
endfunction()
