# Lays out one pane bundle: cmake -DBUNDLE=<dir> -DSHARED_OBJECT=<so> -DINFO=<plist>
# -DRESOURCES=<dir> -P InstallPaneBundle.cmake. The host loads only bundles that
# nobody but their owner can write, whatever the umask of the build.
set(_dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(_file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
get_filename_component(_plugins "${BUNDLE}" DIRECTORY)
file(MAKE_DIRECTORY "${BUNDLE}/Contents/Resources")
file(COPY "${SHARED_OBJECT}" DESTINATION "${BUNDLE}/Contents" FILE_PERMISSIONS ${_dir_mode})
file(COPY_FILE "${INFO}" "${BUNDLE}/Contents/Info.plist" ONLY_IF_DIFFERENT)
file(COPY "${RESOURCES}/" DESTINATION "${BUNDLE}/Contents/Resources"
     FILE_PERMISSIONS ${_file_mode} DIRECTORY_PERMISSIONS ${_dir_mode})
file(CHMOD "${BUNDLE}/Contents/Info.plist" PERMISSIONS ${_file_mode})
file(CHMOD "${_plugins}" "${BUNDLE}" "${BUNDLE}/Contents" "${BUNDLE}/Contents/Resources" PERMISSIONS ${_dir_mode})
