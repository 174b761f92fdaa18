# Run by `cmake --install`: writes the desktop entry with the installed program's absolute path and
# links bin/korvelle to it. Expects KVL_INSTALL_APPDIR and KVL_DESKTOP_TEMPLATE.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(exec "${CMAKE_INSTALL_PREFIX}/${KVL_INSTALL_APPDIR}/KVL")

# A path with blanks or reserved characters is quoted as the desktop entry format asks: inside the
# quotes " ` $ \ get a backslash, and every backslash of the value is doubled once more.
if(exec MATCHES "[ \t\"'\\\\`$<>~|&;*?#()]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
set(KVL_DESKTOP_EXEC "${exec}")

set(entry "${root}/share/applications/korvelle.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${KVL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)

set(link "${root}/bin/korvelle")
message(STATUS "Installing: ${link}")
file(MAKE_DIRECTORY "${root}/bin")
file(REMOVE "${link}")
file(CREATE_LINK "../${KVL_INSTALL_APPDIR}/KVL" "${link}" SYMBOLIC)
