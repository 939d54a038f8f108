# The release packages of the Windows build, made by CPack (`cpack` in the
# build folder, or the `package` target):
#   selvix-<version>-setup.exe  the installer (NSIS, from NSIS.template.in)
#   selvix-<version>-win32.zip  the program and CZYTAJ.txt, to unpack anywhere
#   selvix-<version>.msi        the same program for deployment tools (msi.cmake)
# Both hold the same two files; the version is the project's.

# The inbound rule of Windows' firewall that both installers add for the
# installed program (with netsh, unless told not to) and remove again: by this
# name together with the program's path, so that the user's own rules for the
# program and a rule of this name for another copy stay. It lets in TCP from
# the domain and private networks; on a public one the program stays blocked.
set(CPACK_SELVIX_FIREWALL_RULE "selvix - sterowanie zdalne")
set(CPACK_SELVIX_FIREWALL_RULE_SETTINGS
    "dir=in action=allow protocol=TCP profile=domain,private enable=yes")

# The short text for a person, in Polish like the program, with Windows line
# ends so that every Notepad shows it (with the firewall's rule for a copy
# from the zip).
configure_file(${CMAKE_CURRENT_LIST_DIR}/CZYTAJ.txt.in ${PROJECT_BINARY_DIR}/CZYTAJ.txt
               @ONLY NEWLINE_STYLE WIN32)

install(TARGETS selvix RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/CZYTAJ.txt DESTINATION .)

# The names the installer shares with the program, read from the program's own
# list (the lines of src/domain/names.h marked "installer: NAME"), so that the
# two cannot drift: CPACK_SELVIX_<NAME> for the NSIS template.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/domain/names.h selvix_name_lines REGEX "installer: ")
foreach(line IN LISTS selvix_name_lines)
  if(NOT line MATCHES "\"(.*)\";[ ]*// installer: ([A-Z0-9_]+)")
    message(FATAL_ERROR "names.h: cannot read the installer's name in: ${line}")
  endif()
  # Kept with the C++ text's doubled backslashes: CPack writes the value into
  # CPackConfig.cmake as it is and reads it back from there as CMake code,
  # which makes each pair one backslash again, as NSIS wants it.
  set(CPACK_SELVIX_${CMAKE_MATCH_2} "${CMAKE_MATCH_1}")
endforeach()
foreach(name SETTINGS_KEY RUN_KEY RUN_VALUE STARTUP_APPROVED_KEY STARTUP_APPROVED_RUN
             STARTUP_APPROVED_RUN32 ARG_AUTO ARG_UNINSTALL MUTEX SHORTCUT)
  if(NOT DEFINED CPACK_SELVIX_${name})
    message(FATAL_ERROR "names.h has no line marked \"installer: ${name}\"")
  endif()
endforeach()
string(LENGTH "${CPACK_SELVIX_ARG_AUTO}" CPACK_SELVIX_ARG_AUTO_LENGTH)
set(CPACK_SELVIX_EXE selvix${CMAKE_EXECUTABLE_SUFFIX})

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME selvix)
set(CPACK_PACKAGE_VENDOR TAVERON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Przełącznik Video - sterowanie przełącznikiem wideo USB")
set(CPACK_PACKAGE_FILE_NAME selvix-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "TAVERON\\\\selvix")  # one backslash once CPack reads it
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY selvix)
set(CPACK_STRIP_FILES OFF)  # selvix.exe is linked stripped already
# The installer's own file name, and its other settings, per generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake)

# NSIS: our NSIS.template.in (found through CMAKE_MODULE_PATH) replaces
# CPack's, which is English-first with sixty languages, installs for the
# current user only when it can, and has no place for the autostart choice,
# the running-program check or the driver note. CPack still lists the files
# to install and to remove, names the output and runs makensis.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME "Przełącznik Video selvix")
set(CPACK_NSIS_DISPLAY_NAME "Przełącznik Video selvix")
set(CPACK_NSIS_UNINSTALL_NAME odinstaluj)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/src/win32/resources/art/selvix.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/src/win32/resources/art/selvix.ico)
# Four numbers for the installer's own version resource.
set(CPACK_NSIS_FILE_VERSION ${PROJECT_VERSION}.0)

# Signing (signing.cmake, configured by the environment): the program in the
# staging folder before either package is made, then, inside makensis, the
# uninstaller and the installer.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/signing.cmake)

# The MSI (msi.cmake), made from the zip's program once the packages are
# made. Its UpgradeCode never changes: every version replaces the one before.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/msi.cmake)
set(CPACK_SELVIX_MSI_SOURCE ${CMAKE_CURRENT_LIST_DIR}/selvix.wxs.in)
set(CPACK_SELVIX_MSI_UPGRADE_CODE 6F1E2C4B-8A7D-4E0F-9B3C-2D5A7E9F1B46)
set(CPACK_SELVIX_MSI_PRODUCT_NAME "Przelacznik Video selvix")
set(CPACK_SELVIX_POLICIES ${CMAKE_CURRENT_LIST_DIR}/policies)
set(CPACK_SELVIX_CMAKE_COMMAND ${CMAKE_COMMAND})
set(CPACK_SELVIX_SIGNING_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/signing.cmake)

include(CPack)
