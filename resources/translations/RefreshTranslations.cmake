# Refreshes the .ts files from the tr() texts of the sources. lupdate
# rewrites the files it is given in place, so it is given copies in the
# build folder; a file whose texts changed is then written beside its source
# and renamed over it. A build that reads the sources meanwhile (another
# build folder of this tree), or an lupdate that fails or is stopped half
# way, never leaves half a translation behind.
#   -DLUPDATE=<lupdate> -DSOURCES=<folder> -DWORK=<build folder> -DTS=<a;b>
file(MAKE_DIRECTORY "${WORK}")
set(copies)
foreach(ts IN LISTS TS)
  get_filename_component(name "${ts}" NAME)
  file(REMOVE "${WORK}/${name}")
  file(COPY_FILE "${ts}" "${WORK}/${name}")
  list(APPEND copies "${WORK}/${name}")
endforeach()
execute_process(
  COMMAND "${LUPDATE}" -silent -no-obsolete -locations none "${SOURCES}" -ts ${copies}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc}); the translation sources are left as they were")
endif()
# The build folder names the file written beside the source: two builds of
# one tree never write the same one.
string(MD5 tag "${WORK}")
foreach(ts IN LISTS TS)
  get_filename_component(name "${ts}" NAME)
  file(SHA256 "${ts}" before)
  file(SHA256 "${WORK}/${name}" after)
  if(NOT before STREQUAL after)
    set(beside "${ts}.${tag}.new")
    file(REMOVE "${beside}")
    file(COPY_FILE "${WORK}/${name}" "${beside}")
    file(RENAME "${beside}" "${ts}")
  endif()
endforeach()
