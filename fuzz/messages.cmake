# Messages between programs as the session bus delivers them: whole D-Bus messages read by the bus
# library and checked as the programs check bus signals, and a signature with argument bytes
# decoded by the parameter types, and encoded back.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DBUS1 REQUIRED IMPORTED_TARGET GLOBAL dbus-1)
lumen_add_fuzz(messages SOURCES ${CMAKE_SOURCE_DIR}/fuzz/messages_fuzz.cpp LIBS platform Qt6::DBus PkgConfig::DBUS1)
