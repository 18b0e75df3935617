# cmake -DFROM=<file> -DTO=<file> -P CopyIfMissing.cmake
# Makes TO from FROM only when TO does not exist: an existing TO is the
# user's own file and is never replaced, truncated or touched.
if(EXISTS "${TO}")
  return()
endif()
get_filename_component(folder "${TO}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
# Copy beside the target first so a failed copy never leaves half a file.
file(COPY_FILE "${FROM}" "${TO}.part")
# NO_REPLACE: a file that appeared meanwhile is kept. CMake makes it with a
# hard link, so the part file is left to remove.
file(RENAME "${TO}.part" "${TO}" NO_REPLACE RESULT renamed)
file(REMOVE "${TO}.part")
