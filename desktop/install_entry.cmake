# Writes one desktop entry at install time (included by the install code of
# desktop/CMakeLists.txt): the template with @EXEC@ replaced by the installed
# program's path (quoted as desktop entries quote arguments when it holds
# other characters than letters, digits and "/._+-") and @ICON@ by the icon name.
set(exe "${CMAKE_INSTALL_PREFIX}/${QB_BINDIR}/${QB_PROGRAM}")
if(exe MATCHES "^[A-Za-z0-9/._+-]+$")
  set(exec "${exe}")
else()
  # Inside quotes '"', '`', '$' and '\' take a backslash; as a string value
  # every backslash is then written twice.
  string(REPLACE "\\" "\\\\" quoted "${exe}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(exec "\"${quoted}\"")
endif()
file(READ "${QB_TEMPLATE}" text)
string(REPLACE "@EXEC@" "${exec}" text "${text}")
string(REPLACE "@ICON@" "${QB_ID}" text "${text}")
file(MAKE_DIRECTORY "${QB_STAGE}")
file(WRITE "${QB_STAGE}/${QB_ID}.desktop" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QB_DATADIR}/applications" TYPE FILE
     FILES "${QB_STAGE}/${QB_ID}.desktop")
