# Stamps one product's Lobpress from the built Lobpress.app (cmake -P):
#   SOURCE   the built Lobpress.app
#   DEST     <launcher>.app/Contents/Resources/OV Lobsuite for <product>.app
#   NAME     its CFBundleName (the bundle's name without ".app")
#   PRODUCT  the product's name in the option window's title
#   IDENTIFIER  its bundle identifier (names its instance on the session bus)
#   PPD PANES CONVERT  the product's PPD file, panes tree and convert table names
#                      (copies of Lobpress's own under those names when they differ)
# The copy keeps the files' modes, so the plug-in host's trust check still passes.
foreach(_var SOURCE DEST NAME PRODUCT IDENTIFIER PPD PANES CONVERT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "StampProductBundle: ${_var} not given")
  endif()
endforeach()

# Each product is copied through a staging folder of its own, so that products
# stamped side by side never meet.
set(_staging "${DEST}.staging")
file(REMOVE_RECURSE "${DEST}" "${_staging}")
get_filename_component(_source_name "${SOURCE}" NAME)
file(MAKE_DIRECTORY "${_staging}")
file(COPY "${SOURCE}" DESTINATION "${_staging}" USE_SOURCE_PERMISSIONS)
file(RENAME "${_staging}/${_source_name}" "${DEST}")
file(REMOVE_RECURSE "${_staging}")

set(_resources "${DEST}/Contents/Resources")
# The names the built Lobpress uses for its option set.
set(_own_ppd "Lobpress.ppd")
set(_own_panes "PanesTree")
set(_own_convert "ConvertTable")
if(NOT PPD STREQUAL _own_ppd)
  file(RENAME "${_resources}/${_own_ppd}" "${_resources}/${PPD}")
endif()
if(NOT PANES STREQUAL _own_panes)
  file(RENAME "${_resources}/${_own_panes}.plist" "${_resources}/${PANES}.plist")
endif()
if(NOT CONVERT STREQUAL _own_convert)
  file(RENAME "${_resources}/${_own_convert}.plist" "${_resources}/${CONVERT}.plist")
endif()

# Its own Info.plist values.
file(READ "${DEST}/Contents/Info.plist" _info)
string(REGEX REPLACE "(<key>CFBundleIdentifier</key>[ \t\r\n]*<string>)[^<]*" "\\1${IDENTIFIER}" _info "${_info}")
string(REGEX REPLACE "(<key>CFBundleName</key>[ \t\r\n]*<string>)[^<]*" "\\1${NAME}" _info "${_info}")
file(WRITE "${DEST}/Contents/Info.plist" "${_info}")

# Its entry in miscellaneous.plist: Lobpress's own, under the product's name and
# with the product's file names.
file(READ "${_resources}/miscellaneous.plist" _misc)
string(REGEX REPLACE "(<dict>[ \t\r\n]*<key>)Lobpress(</key>)" "\\1${NAME}\\2" _misc "${_misc}")
string(REGEX REPLACE "(<key>optionWindowTitleSuffix</key>[ \t\r\n]*<string>)[^<]*" "\\1${PRODUCT}" _misc "${_misc}")
string(REGEX REPLACE "(<key>ppdFileName</key>[ \t\r\n]*<string>)[^<]*" "\\1${PPD}" _misc "${_misc}")
string(REGEX REPLACE "(<key>panesTreeFileName</key>[ \t\r\n]*<string>)[^<]*" "\\1${PANES}" _misc "${_misc}")
string(REGEX REPLACE "(<key>convertTableFileName</key>[ \t\r\n]*<string>)[^<]*" "\\1${CONVERT}" _misc "${_misc}")
file(WRITE "${_resources}/miscellaneous.plist" "${_misc}")
