# cmake -DFROM=<file> -DTO=<file.gz> -P Gzip.cmake
# Compresses as Debian wants it: best compression, no name or time stamp
# in the header, so the same input always gives the same bytes.
get_filename_component(folder "${TO}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND gzip -9 -n -c "${FROM}" OUTPUT_FILE "${TO}.part" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${TO}.part")
  message(FATAL_ERROR "gzip failed on ${FROM}")
endif()
file(RENAME "${TO}.part" "${TO}")
