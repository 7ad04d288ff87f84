# Writes OUTPUT as the files of INPUTS (a ;-list) one after the other (cmake -P).
set(_text "")
foreach(_input ${INPUTS})
  file(READ "${_input}" _part)
  string(APPEND _text "${_part}")
endforeach()
file(WRITE "${OUTPUT}" "${_text}")
