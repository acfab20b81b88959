# Writes a manual page gzipped, as Debian installs them:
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
file(ARCHIVE_CREATE OUTPUT ${OUT} PATHS ${plain} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
