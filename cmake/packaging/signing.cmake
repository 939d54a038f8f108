# Authenticode signing of the release files with osslsigncode: an SHA-256
# signature with the certificate and key of a PKCS#12 file, and a timestamp
# when a server is named. Set in the environment of the package step:
#   SELVIX_SIGN_PKCS12         the PKCS#12 file (.p12 / .pfx)
#   SELVIX_SIGN_PASSWORD_FILE  a file that holds its password
#   SELVIX_SIGN_TIMESTAMP_URL  an RFC 3161 timestamp server (optional)
# Without the first two the packages are made unsigned, and CPack says so.
#
# Run two ways:
#   - by CPack, after it has put the files to pack in its staging folder
#     (CPACK_PRE_BUILD_SCRIPTS): signs the program there, so the installer
#     and the zip both carry the signed selvix.exe;
#   - by makensis, for the uninstaller as it is made and for the finished
#     installer (!uninstfinalize, !finalize):
#       cmake -DSELVIX_SIGN_FILE=<file> -P signing.cmake

set(pkcs12 "$ENV{SELVIX_SIGN_PKCS12}")
set(password_file "$ENV{SELVIX_SIGN_PASSWORD_FILE}")
set(timestamp_url "$ENV{SELVIX_SIGN_TIMESTAMP_URL}")

if(pkcs12 STREQUAL "" AND password_file STREQUAL "")
  set(signing OFF)
elseif(pkcs12 STREQUAL "" OR password_file STREQUAL "")
  message(FATAL_ERROR "selvix: signing needs both SELVIX_SIGN_PKCS12 and SELVIX_SIGN_PASSWORD_FILE")
else()
  set(signing ON)
endif()

# Signs `file` in place.
function(selvix_sign file)
  find_program(OSSLSIGNCODE osslsigncode)
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "selvix: osslsigncode is missing (Debian package osslsigncode)")
  endif()
  set(timestamp)
  if(NOT timestamp_url STREQUAL "")
    set(timestamp -ts ${timestamp_url})
  endif()
  execute_process(
    COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${pkcs12} -readpass ${password_file} -h sha256
            -n "Przełącznik Video selvix" ${timestamp} -in ${file} -out ${file}.signed
    RESULT_VARIABLE failed
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(failed)
    file(REMOVE ${file}.signed)
    message(FATAL_ERROR "selvix: signing ${file} failed:\n${output}")
  endif()
  file(RENAME ${file}.signed ${file})
endfunction()

if(DEFINED SELVIX_SIGN_FILE)
  if(signing)
    selvix_sign(${SELVIX_SIGN_FILE})
  endif()
elseif(DEFINED CPACK_TEMPORARY_DIRECTORY)
  file(GLOB_RECURSE programs ${CPACK_TEMPORARY_DIRECTORY}/*.exe)
  if(NOT signing)
    message(STATUS "selvix: ${CPACK_GENERATOR} package not signed "
                   "(SELVIX_SIGN_PKCS12 and SELVIX_SIGN_PASSWORD_FILE are not set)")
  elseif(NOT programs)
    message(FATAL_ERROR "selvix: no program to sign in ${CPACK_TEMPORARY_DIRECTORY}")
  else()
    foreach(program IN LISTS programs)
      selvix_sign(${program})
    endforeach()
    message(STATUS "selvix: ${CPACK_GENERATOR} package signed with ${pkcs12}")
    # Without a timestamp Windows takes the signature for valid only as long
    # as the certificate is: once it expires (or is revoked), the signed
    # files count as unsigned.
    if(timestamp_url STREQUAL "")
      message(STATUS "selvix: ${CPACK_GENERATOR} package signed without a timestamp "
                     "(SELVIX_SIGN_TIMESTAMP_URL is not set): its signature ends when the "
                     "certificate expires")
    endif()
  endif()
endif()
