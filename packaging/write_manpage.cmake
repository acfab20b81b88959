# Writes a manual page (or another text of /usr/share/doc) gzipped, as Debian
# installs them: gzip -9n, so that no name or time is stored in the file.
#   cmake -DCLI=<lanyi-cli> -DOUT=<page.1.gz> -P write_manpage.cmake   the page lanyi-cli --man writes
#   cmake -DIN=<page.1> -DOUT=<page.1.gz> -P write_manpage.cmake       a page written by hand
string(REGEX REPLACE "\\.gz$" "" plain ${OUT})
if(CLI)
    execute_process(COMMAND ${CLI} --man OUTPUT_FILE ${plain} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${CLI} --man failed: ${rc}")
    endif()
else()
    configure_file(${IN} ${plain} COPYONLY)
endif()
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9nc ${plain} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed: ${rc}")
endif()
