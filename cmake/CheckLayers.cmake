# cmake -DSOURCE_DIR=... -P CheckLayers.cmake
#
# Fails when an include points the wrong way between the layers:
#   base/    bounded texts, number formats, the module runtime: includes
#            nothing of the project's other folders;
#   frame/   the VST 2 frame, over base/: nothing of the effect, an adapter
#            or the host;
#   vst3api/, clapapi/   the VST 3 and CLAP declarations: nothing of the
#            project's other folders;
#   effect/  the format-neutral model, over base/: nothing of a format (the
#            frame, the declarations or an adapter) or the host;
#   vst2/    the VST 2 adapter, over frame/ and effect/;
#   vst3/, clap/   adapters over effect/ and their own format's declarations;
#   lv2/     the LV2 adapter over effect/ (and the system's LV2 headers);
#            no adapter includes another adapter, another format's
#            declarations or the host;
#   host/    loads and drives modules over every format's declarations
#            (frame/, vst3api/, clapapi/): nothing of the effect or an adapter.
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
# Each format's declarations, beneath its adapter and the host.
set(declarations frame vst3api clapapi)
set(declarations_vst2 frame)
set(declarations_vst3 vst3api)
set(declarations_clap clapapi)
set(declarations_lv2 "")
set(forbidden_base effect host ${declarations} ${adapters})
foreach(layer IN LISTS declarations)
    set(others ${declarations})
    list(REMOVE_ITEM others ${layer})
    set(forbidden_${layer} effect host ${others} ${adapters})
endforeach()
# The VST 3 and CLAP declarations stand alone, beneath base/ too.
list(APPEND forbidden_vst3api base)
list(APPEND forbidden_clapapi base)
set(forbidden_effect host ${declarations} ${adapters})
set(forbidden_host effect ${adapters})
foreach(adapter IN LISTS adapters)
    set(others ${adapters})
    list(REMOVE_ITEM others ${adapter})
    set(foreign ${declarations})
    if(declarations_${adapter})
        list(REMOVE_ITEM foreign ${declarations_${adapter}})
    endif()
    set(forbidden_${adapter} host ${others} ${foreign})
endforeach()

# The wide units and what they may not reach.
set(wide_units effect/ShapingWideAvx.cpp effect/ShapingWide512.cpp)
set(baseline_headers effect/FusedMultiplyAdd.h effect/CoefficientSnapshot.h base/FloatBits.h)

set(problems "")
set(checked 0)
foreach(layer base ${declarations} effect host ${adapters})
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
