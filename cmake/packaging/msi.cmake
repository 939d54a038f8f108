# The MSI, selvix-<version>.msi, beside the installer and the zip, and the
# policies' template into the zip and beside the packages: run by
# CPack once its packages are made (CPACK_POST_BUILD_SCRIPTS), in the zip's
# turn, so that the MSI carries the very selvix.exe of the zip (signed when
# signing is configured). wixl (Debian's package wixl) makes it from
# selvix.wxs.in; msibuild (msitools) then puts in what wixl cannot write: the
# conditions of the components that depend on the public properties. The MSI
# itself is signed as the installer is (signing.cmake).

if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()

find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
if(NOT WIXL OR NOT MSIBUILD)
  message(FATAL_ERROR "selvix: the MSI needs wixl and msibuild (Debian packages wixl, msitools)")
endif()

set(zip "")
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(file MATCHES "\\.zip$")
    set(zip ${file})
  endif()
endforeach()
if(zip STREQUAL "")
  message(FATAL_ERROR "selvix: no zip among ${CPACK_PACKAGE_FILES}")
endif()
# Beside the other packages, where CPack puts them.
set(out_dir ${CPACK_PACKAGE_DIRECTORY})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/_msi)
file(REMOVE_RECURSE ${work})
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${work})

# The names, as the installer has them (one backslash each by now).
# wixl takes the files' places relative to the folder it runs in.
set(MSI_STAGE ${CPACK_PACKAGE_FILE_NAME})
set(MSI_STAGE_PATH ${work}/${CPACK_PACKAGE_FILE_NAME})
file(COPY ${CPACK_NSIS_MUI_ICON} DESTINATION ${work})
set(MSI_VERSION ${CPACK_PACKAGE_VERSION})
set(MSI_VENDOR ${CPACK_PACKAGE_VENDOR})
set(MSI_PRODUCT_NAME "${CPACK_SELVIX_MSI_PRODUCT_NAME}")
set(MSI_DESCRIPTION "${CPACK_NSIS_DISPLAY_NAME}")
set(MSI_UPGRADE_CODE ${CPACK_SELVIX_MSI_UPGRADE_CODE})
set(MSI_EXE ${CPACK_SELVIX_EXE})
set(MSI_RUN_KEY "${CPACK_SELVIX_RUN_KEY}")
set(MSI_RUN_VALUE "${CPACK_SELVIX_RUN_VALUE}")
set(MSI_ARG_AUTO "${CPACK_SELVIX_ARG_AUTO}")
set(MSI_SETTINGS_KEY "${CPACK_SELVIX_SETTINGS_KEY}")
set(MSI_OWNER_KEY "${CPACK_SELVIX_SETTINGS_KEY}\\msi")
set(MSI_NSIS_UNINSTALL_KEY
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
string(REGEX REPLACE "\\.lnk$" "" MSI_SHORTCUT "${CPACK_SELVIX_SHORTCUT}")
configure_file(${CPACK_SELVIX_MSI_SOURCE} ${work}/selvix.wxs @ONLY)

set(msi ${out_dir}/selvix-${CPACK_PACKAGE_VERSION}.msi)
execute_process(COMMAND ${WIXL} -a x86 -o ${msi} selvix.wxs
                WORKING_DIRECTORY ${work}
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "selvix: wixl failed:\n${output}")
endif()

# What wixl cannot write: the two actions of the firewall's rule (scheduled in
# selvix.wxs.in), each a run of the system folder's netsh.exe by its full path
# (type 34, as WiX's Directory= with ExeCommand; the folder named is only the
# one it starts in, the drive's root, which is there whatever is installed).
# Deferred and not impersonated: Windows Installer's service runs netsh as
# LocalSystem, which may change the firewall, in session 0, so that no
# console shows. Their exit codes are ignored: a netsh that fails, or that
# finds no rule to delete, stops nothing. A 32-bit package's system folder on
# 64-bit Windows is SysWOW64, whose netsh.exe changes the same firewall.
math(EXPR firewall_action "34 + 64 + 1024 + 2048")  # + continue, in script, no impersonation
set(netsh "\"[SystemFolder]netsh.exe\" advfirewall firewall")
set(rule "name=\"${CPACK_SELVIX_FIREWALL_RULE}\" program=\"[INSTALLDIR]${MSI_EXE}\"")
set(actions
  "RemoveFirewallRule|${netsh} delete rule ${rule}"
  "AddFirewallRule|${netsh} add rule ${rule} ${CPACK_SELVIX_FIREWALL_RULE_SETTINGS}")
set(queries)
foreach(entry IN LISTS actions)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 action)
  list(GET pair 1 command)
  list(APPEND queries
       "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('${action}', ${firewall_action}, 'TARGETDIR', '${command}')")
endforeach()

# What wixl cannot write: which components a property installs. Each holds
# at the removal of the product too, so that it is removed with the rest.
set(conditions
  "AutostartWindow|AUTOSTART = \"window\""
  "AutostartAuto|AUTOSTART = \"auto\""
  "DefaultRemote|REMOTE"
  "DefaultRemotePort|REMOTEPORT"
  "DefaultRemoteNetwork|REMOTENETWORK")
foreach(entry IN LISTS conditions)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 component)
  list(GET pair 1 condition)
  set(condition "${condition} OR REMOVE ~= \"ALL\"")
  string(REPLACE "'" "''" condition "${condition}")
  list(APPEND queries
       "UPDATE `Component` SET `Condition` = '${condition}' WHERE `Component` = '${component}'")
endforeach()
foreach(query IN LISTS queries)
  execute_process(COMMAND ${MSIBUILD} ${msi} -q "${query}"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "selvix: msibuild failed on ${query}:\n${output}")
  endif()
endforeach()

execute_process(COMMAND ${CPACK_SELVIX_CMAKE_COMMAND} -DSELVIX_SIGN_FILE=${msi}
                        -P ${CPACK_SELVIX_SIGNING_SCRIPT}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "selvix: signing ${msi} failed")
endif()
message(STATUS "selvix: MSI ${msi} generated")

# The administrative template of the policies (policies/), for Group Policy:
# into the zip, beside the program, and beside the packages.
file(COPY ${CPACK_SELVIX_POLICIES} DESTINATION ${MSI_STAGE_PATH})
file(COPY ${CPACK_SELVIX_POLICIES} DESTINATION ${out_dir})
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${CPACK_PACKAGE_FILE_NAME}
                WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "selvix: the zip could not be made again with the policies")
endif()
file(REMOVE_RECURSE ${work})
