# The install's last step (install(SCRIPT)): each folder of the install that
# holds nothing but what this install put there was made by it, and takes
# the mode 0755, whatever the umask of whoever installs or packages. Folders
# that hold anything else, such as /usr/bin, are left as they are. Included
# into the install's own script, which sets no policies: no if(IN_LIST).
cmake_path(SET root NORMALIZE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" root "${root}")
# The install's list of files names them without DESTDIR.
set(ours "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  list(APPEND ours "$ENV{DESTDIR}${file}")
endforeach()
# The folders from each installed file up to the install's root.
set(folders "")
foreach(file IN LISTS ours)
  cmake_path(GET file PARENT_PATH folder)
  string(FIND "${folder}/" "${root}/" at)
  list(FIND folders "${folder}" known)
  while(at EQUAL 0 AND known EQUAL -1)
    list(APPEND folders "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
    string(FIND "${folder}/" "${root}/" at)
    list(FIND folders "${folder}" known)
  endwhile()
endforeach()
# Deepest first: a folder's own folders are known to be ours before it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB entries LIST_DIRECTORIES true "${folder}/*")
  set(alone TRUE)
  foreach(entry IN LISTS entries)
    list(FIND ours "${entry}" found)
    if(found EQUAL -1)
      set(alone FALSE)
    endif()
  endforeach()
  if(alone)
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                  WORLD_READ WORLD_EXECUTE)
    list(APPEND ours "${folder}")
  endif()
endforeach()
