# Run by ctest (cmake -P): fails when program code reads the keys, the buttons or the cursor
# anywhere but at a frame's head or in the main loop. A frame's drawing acts on the input its
# head read (scene/FrameInput.h) and on nothing else.
#   ROOT  the source tree
cmake_minimum_required(VERSION 3.25)
# The readers: the key table's own header and definition; the input readers and the frame's
# head that calls them; the camera's own Update and the constructor that centres the cursor
# once; the window procedure and the loops of app/.
set(readers
  state/KeyInput.h state/Globals.h state/Globals.cpp
  scene/frame/FrameInput.h scene/frame/FrameInput.cpp scene/frame/FrameHead.cpp
  camera/CameraInput.h camera/CameraInput.cpp camera/Camera.cpp
  app/WindowProc.cpp app/WinMain.cpp app/BenchmarkMode.cpp)
set(pattern "KeyTable|KeyPresses|KeyDown\\(|TakeKey\\(|TakePress\\(|ClearKeys\\(|GetCursorInWindow|SetCursorInWindow|CentreCursor\\(|ReadFrameInput\\(|ReadCameraInput\\(|state/KeyInput\\.h")
file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/scene/*.cpp ${ROOT}/scene/*.h
     ${ROOT}/camera/*.cpp ${ROOT}/camera/*.h ${ROOT}/assets/*.cpp ${ROOT}/assets/*.h
     ${ROOT}/timing/*.cpp ${ROOT}/timing/*.h ${ROOT}/math/*.cpp ${ROOT}/math/*.h
     ${ROOT}/state/*.cpp ${ROOT}/state/*.h)
set(wrong "")
set(seen 0)
foreach(file IN LISTS files)
  file(STRINGS ${ROOT}/${file} lines REGEX "${pattern}")
  set(code "")
  foreach(line IN LISTS lines)
    # Comments may name the readers.
    if(NOT line MATCHES "^[ \t]*//")
      list(APPEND code "${line}")
    endif()
  endforeach()
  if(code)
    if(file IN_LIST readers)
      math(EXPR seen "${seen} + 1")
    else()
      list(GET code 0 first)
      string(STRIP "${first}" first)
      string(APPEND wrong "\n  ${file}: ${first}")
    endif()
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "Input read below a frame's head:${wrong}\n"
          "Read it in ReadFrameInput (scene/FrameInput.cpp) and hand it down in FrameInput.")
endif()
# The check itself must have found the readers it lets through.
if(seen LESS 4)
  message(FATAL_ERROR "only ${seen} input readers found under ${ROOT}: is ROOT right?")
endif()
message(STATUS "input is read only by: ${readers}")
