lumen_add_gtest(platform_config_power_channel_test
  SOURCES ${TEST_DIR}/ConfigPowerChannelTest.cpp
  LIBS platform Qt6::DBus
  LABELS playerstate)

# Across processes: the same program under a private session bus.
lumen_add_gtest(platform_message_bus_test
  SOURCES ${TEST_DIR}/MessageBusTest.cpp
  LIBS platform Qt6::DBus
  LABELS playerstate)
if(NOT LUMEN_FUZZ)
  find_program(DBUS_RUN_SESSION dbus-run-session)
  if(DBUS_RUN_SESSION)
    add_test(NAME platform_message_bus_session_test
      COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:platform_message_bus_test>)
    set_tests_properties(platform_message_bus_session_test PROPERTIES
      ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS playerstate)
  endif()
endif()

# The platform's sources of the system's messages (display, screen saver, sleep, foreground),
# plainly and under a private session bus.
lumen_add_gtest(platform_system_events_test
  SOURCES ${TEST_DIR}/SystemEventsTest.cpp
  LIBS platform Qt6::DBus Qt6::Gui
  LABELS playerstate)
if(NOT LUMEN_FUZZ AND DBUS_RUN_SESSION)
  add_test(NAME platform_system_events_session_test
    COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:platform_system_events_test>)
  set_tests_properties(platform_system_events_session_test PROPERTIES
    ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS playerstate)
endif()

# The offscreen platform for drawing programs without a display.
lumen_add_gtest(platform_offscreen_fallback_test
  SOURCES ${TEST_DIR}/OffscreenFallbackTest.cpp
  LIBS platform Qt6::Core
  LABELS tools)

# A held key's repeats, as the X server and the window system deliver them, read as one held key.
lumen_add_gtest(platform_key_repeat_test
  SOURCES ${TEST_DIR}/KeyRepeatTest.cpp
  LIBS platform Qt6::Gui
  LABELS playerstate)
