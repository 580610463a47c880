# cmake -DSOURCE_DIR=... -P CheckLayers.cmake
#
# Fails when an include points the wrong way between the layers:
#   base/    bounded texts, number formats, the module runtime: includes
#            nothing of the project's other folders;
#   frame/   the VST 2 frame, over base/: nothing of the effect, an adapter
#            or the host;
#   effect/  the format-neutral model, over base/: nothing of a format (the
#            frame or an adapter) or the host;
#   vst2/    the VST 2 adapter, over frame/ and effect/;
#   lv2/, vst3/, clap/   adapters over effect/ alone;
#            no adapter includes another adapter or the host;
#   host/    loads and drives modules: nothing of the effect or an adapter.
# And the wide kernels built for instruction sets beyond the baseline may
# not reach, directly or through other headers, the headers whose inline
# code the baseline build also emits (the linker could hand the baseline an
# AVX copy of it): effect/FusedMultiplyAdd.h, effect/CoefficientSnapshot.h and
# base/FloatBits.h.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "CheckLayers.cmake needs -DSOURCE_DIR=...")
endif()

set(adapters vst2 lv2 vst3 clap)
set(forbidden_base frame effect host ${adapters})
set(forbidden_frame effect host ${adapters})
set(forbidden_effect frame host ${adapters})
set(forbidden_host effect ${adapters})
foreach(adapter IN LISTS adapters)
    set(others ${adapters})
    list(REMOVE_ITEM others ${adapter})
    set(forbidden_${adapter} host ${others})
    if(NOT adapter STREQUAL "vst2")
        list(APPEND forbidden_${adapter} frame)
    endif()
endforeach()

# The wide units and what they may not reach.
set(wide_units effect/ShapingWideAvx.cpp effect/ShapingWide512.cpp)
set(baseline_headers effect/FusedMultiplyAdd.h effect/CoefficientSnapshot.h base/FloatBits.h)

set(problems "")
set(checked 0)
foreach(layer base frame effect host ${adapters})
    file(GLOB_RECURSE sources LIST_DIRECTORIES false
        "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.c")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            foreach(other IN LISTS forbidden_${layer})
                if(line MATCHES "\"${other}/")
                    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
                    list(APPEND problems "${relative}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

# Every project header a file reaches through quoted includes, itself left out.
function(reached_headers file out)
    set(pending ${file})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        if(NOT EXISTS "${SOURCE_DIR}/${current}")
            continue()
        endif()
        file(STRINGS "${SOURCE_DIR}/${current}" includes
             REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
            if(NOT header IN_LIST seen)
                list(APPEND seen ${header})
                list(APPEND pending ${header})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

foreach(unit IN LISTS wide_units)
    if(NOT EXISTS "${SOURCE_DIR}/${unit}")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    reached_headers(${unit} reached)
    foreach(header IN LISTS baseline_headers)
        if(header IN_LIST reached)
            list(APPEND problems "${unit}: reaches \"${header}\", whose inline code is baseline code")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "includes that cross a layer the wrong way:\n  ${text}")
endif()
message(STATUS "${checked} files, every include points the right way")
