# What keeps a build from scratch cheap, applied to every target once all areas are defined:
# - one precompiled header of the standard library and wx for the libraries and one for the programs
#   (GCC takes a header only where -fPIC/-fPIE match), reused by every target whose options agree with
#   its donor's; the wx headers and the standard library are most of each source's parse;
# - the test programs' own sources without optimisation (and a header of their own, as GCC takes a
#   header only where __OPTIMIZE__ matches): their code only sets up and checks, while the code they
#   test keeps the build's optimisation; optimising them was a third of their compile;
# - gold links where the compiler takes it (the test programs link the static libraries again each);
# - the libraries of more than a few sources compiled in batches of sources (unity builds): their
#   sources share most of their project headers, which a batch parses and instantiates once.
option(FRAMELOOM_PCH "Precompile the standard library and wx headers" ON)
option(FRAMELOOM_TESTS_O0 "Compile the test programs' own sources without optimisation in optimised builds" ON)
option(FRAMELOOM_GOLD "Link with gold where the compiler takes it" ON)
option(FRAMELOOM_UNITY "Compile the larger libraries in batches of sources" ON)
set(FRAMELOOM_UNITY_BATCH 12 CACHE STRING "Sources per batch of a unity build")
# Test programs whose own code (with the library's inline text kernels) does the heavy work: unoptimised
# they ran four times as long.
set(frameloom_tests_optimised vesk_text_bulk_test)
set(frameloom_unity_targets vesk graphics med common kmf2 brm authed quillmere_core quillmere mge moviedisc
    moviedisc_preview wxutil html)
# Sources compiled on their own: each keeps a helper or type in an unnamed namespace (or a macro) under a
# name another source of its library uses too, or opens a namespace for the whole file (or, as PngLoader,
# defines a macro that changes how a header reads); SvgLoader names
# the platform layer's win32:: from inside the window layer, which has a win32 namespace of its own; the
# SIMD kernels switch the target's instruction set.
set(frameloom_unity_alone
    med/src/med/controls/EscapeWatch.cpp med/src/med/timeline/SettingsReader.cpp med/src/med/editor/SlideshowDivadAvidavPreviewPanel.cpp
    vesk/src/vesk/gui/PngLoader.cpp med/src/med/effects/KenBurnsPanel.cpp med/src/med/effects/MusicEffects.cpp
    med/src/med/production/EncodeWizard.cpp med/src/med/production/EncodeWizardDisc.cpp
    med/src/med/editor/ProduceCommands.cpp med/src/med/production/ProduceWorkflow.cpp
    med/src/med/project/CreditsWizardResult.cpp med/src/med/wizards/NewProjectWizard.cpp
    vesk/src/vesk/TextKernelsAvx2.cpp vesk/src/vesk/gui/SvgLoader.cpp vesk/src/vesk/win32/Volumes.cpp
    kmf2/audio/RealFFT.cpp kmf2/common/ColourKernelsSse2.cpp kmf2/common/ColourKernelsAvx2.cpp
    kmf2/common/Picture.cpp kmf2/remote/SharedFrames.cpp brm/src/brm/filesystem/bluray/BitrateCalculator.cpp
    brm/src/brm/filesystem/bluray/DiscCreator.cpp brm/src/brm/filesystem/bluray/Menu.cpp
    brm/src/brm/filesystem/bluray/VideoEncoder.cpp brm/src/brm/filesystem/bluray/Videofile.cpp
    brm/src/brm/filesystem/bluray/MenuFiles.cpp brm/src/brm/filesystem/dvd/Job.cpp quillmere/src/core/Movie.cpp
    quillmere/src/Engine.cpp mge/src/mge/GraphBuilder.cpp mge/src/mge/Proxies.cpp
    wxutil/src/wxutil/LogManager.cpp wxutil/src/wxutil/Utils.cpp)
include(CheckLinkerFlag)
if(FRAMELOOM_GOLD AND NOT FRAMELOOM_FUZZ)
  check_linker_flag(CXX -fuse-ld=gold FRAMELOOM_HAVE_GOLD)
endif()

set(frameloom_pch_headers <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <thread> <unordered_map>
    <vector> <wx/wx.h>)

# Every target defined below a folder, depth first.
function(frameloom_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    frameloom_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether a target is built against wx: it or a library it links (transitively) carries wx's definitions.
function(frameloom_uses_wx target out)
  set(seen)
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(props INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props COMPILE_DEFINITIONS LINK_LIBRARIES)
    endif()
    foreach(prop ${props})
      get_target_property(values ${current} ${prop})
      if(NOT values)
        continue()
      endif()
      if(prop MATCHES "DEFINITIONS" AND "__WXGTK__" IN_LIST values)
        set(found TRUE)
      elseif(prop MATCHES "LINK_LIBRARIES")
        foreach(value ${values})
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" value "${value}")
          if(TARGET ${value})
            list(APPEND queue ${value})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sources that clash with a source of the ordinary batches but not with each other: batched among
# themselves, a line each (a source of two lines would clash with one of the other line).
set(frameloom_unity_together
    med/src/med/services/MediaFormats.cpp
    med/src/med/dialogs/PictureSettingsPanel.cpp med/src/med/dialogs/SettingsDialog.cpp
    med/src/med/controls/StatusFrame.cpp med/src/med/effects/DivadAvidavTransitionSettingsDialog.cpp
    med/src/med/effects/SelectKenBurnsDialog.cpp med/src/med/timeline/TrackListBoxEditing.cpp
    med/src/med/timeline/TracklistSlideshowXmlWriter.cpp med/src/med/controls/WizardHeaderPanel.cpp --
    med/src/med/services/SkinManager.cpp med/src/med/controls/EditorButtons.cpp med/src/med/editor/ProjectLifecycle.cpp
    med/src/med/editor/SlideshowDivadAvidavFrame.cpp med/src/med/effects/EffectDialog.cpp
    med/src/med/effects/TransitionPreview.cpp med/src/med/services/MovieDiscHandler.cpp
    med/src/med/timeline/MovieDiscWriterBase.cpp med/src/med/timeline/SlideshowTrackListBox.cpp
    med/src/med/timeline/TrackListBox.cpp med/src/med/wizards/CreditsWizardEditFadingPage.cpp --
    med/src/med/media/KMFVideo.cpp med/src/med/editor/SidePanel.cpp
    med/src/med/effects/KenBurnsDialog.cpp
    med/src/med/wizards/CreditsWizardEditScrollingPage.cpp --
    med/src/med/controls/SkinnedButtons.cpp med/src/med/effects/SelectTransitionsDialog.cpp
    med/src/med/production/EncodeErrors.cpp --
    med/src/med/editor/VideoEditorPanelEditor.cpp med/src/med/effects/ThemeList.cpp
    med/src/med/production/MoviediscEncodeStatusDialog.cpp --
    med/src/med/production/EncodeFormatLists.cpp med/src/med/wizards/NewProjectWizardPreviewPage.cpp
    med/src/med/wizards/NewProjectWizardSelectElementPage.cpp --
    med/src/med/production/EncodeStatusDialog.cpp med/src/med/wizards/SettingsPage.cpp --
    vesk/src/vesk/StringFormat.cpp vesk/src/vesk/TextFileLog.cpp vesk/src/vesk/UUID.cpp
    vesk/src/vesk/gui/DrawHelpers.cpp vesk/src/vesk/gui/Scan.cpp
    vesk/src/vesk/gui/win32/CoreCanvasWindow.cpp vesk/src/vesk/gui/win32/CoreCheckBox.cpp
    vesk/src/vesk/media/win32/System.cpp vesk/src/vesk/win32/FileSystem.cpp vesk/src/vesk/win32/HardwareInfo.cpp
    vesk/src/vesk/win32/Help.cpp --
    vesk/src/vesk/gui/win32/CoreDateTimePicker.cpp vesk/src/vesk/gui/win32/CoreTableView.cpp
    vesk/src/vesk/gui/win32/CoreWindow.cpp vesk/src/vesk/win32/DataObject.cpp vesk/src/vesk/win32/IconFactory.cpp
    vesk/src/vesk/win32/Process.cpp vesk/src/vesk/win32/ShellNamespace.cpp vesk/src/vesk/win32/SystemFiles.cpp
    vesk/src/vesk/win32/SystemInformation.cpp --
    vesk/src/vesk/win32/Pathes.cpp vesk/src/vesk/win32/Trace.cpp --
    graphics/src/graphics/AnimationImage.cpp graphics/src/graphics/PhotoLoading.cpp
    graphics/src/graphics/SkinButton.cpp graphics/src/graphics/ZipResources.cpp
    graphics/src/graphics/components/EditTextDialog.cpp graphics/src/graphics/components/EditorInsert.cpp
    graphics/src/graphics/components/EditorMenus.cpp --
    graphics/src/graphics/ImageElement.cpp graphics/src/graphics/components/PictureBytes.cpp --
    common/src/common/components/wx/FilesFoldersListCtrlThread.cpp
    common/src/common/components/wx/QuickFileSystemNavigatorWindow.cpp common/src/common/skin/Painters.cpp --
    common/src/common/components/wx/FilesFoldersTreeCtrl.cpp common/src/common/components/wx/TitleWindow.cpp --
    common/src/common/dialog/wx/FileFoldersCtrlDialog.cpp common/src/common/dialog/wx/LanguageDialog.cpp)

# Every unity target's C++ sources in batches of the batch size, in the order the target lists them, as
# CMake's own batching does; the sources of one line of the list above in one batch of their own; the
# other sources kept out on their own.
function(frameloom_unity_groups)
  set(line 0)
  foreach(entry ${frameloom_unity_together})
    if(entry STREQUAL "--")
      math(EXPR line "${line} + 1")
    else()
      set(together_${entry} ${line})
    endif()
  endforeach()
  foreach(target ${frameloom_unity_targets})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(count 0)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(DEFINED together_${relative})
        set(group ${target}_together_${together_${relative}})
      elseif(relative IN_LIST frameloom_unity_alone)
        continue()
      else()
        math(EXPR batch "${count} / ${FRAMELOOM_UNITY_BATCH}")
        math(EXPR count "${count} + 1")
        set(group ${target}_${batch})
      endif()
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    endforeach()
  endforeach()
endfunction()

function(frameloom_apply_build_cost)
  if(FRAMELOOM_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    # The donors: a source of their own each, with the options every area's target starts with.
    file(WRITE ${CMAKE_BINARY_DIR}/frameloom_pch_library.cpp "// The precompiled header's own source.\n")
    file(WRITE ${CMAKE_BINARY_DIR}/frameloom_pch_program.cpp "int main() { return 0; }\n")
    add_library(frameloom_pch_library STATIC ${CMAKE_BINARY_DIR}/frameloom_pch_library.cpp)
    add_executable(frameloom_pch_program ${CMAKE_BINARY_DIR}/frameloom_pch_program.cpp)
    add_executable(frameloom_pch_test ${CMAKE_BINARY_DIR}/frameloom_pch_program.cpp)
    set_target_properties(frameloom_pch_test PROPERTIES EXCLUDE_FROM_ALL ON)
    set(donors frameloom_pch_library frameloom_pch_program frameloom_pch_test)
    if(FRAMELOOM_FUZZ AND FRAMELOOM_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      add_library(frameloom_pch_coverage STATIC ${CMAKE_BINARY_DIR}/frameloom_pch_library.cpp)
      list(APPEND donors frameloom_pch_coverage)
    endif()
    # wx as the foundation library hands it on; not the library itself, which reuses the header too.
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS base core)
    separate_arguments(wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
    get_target_property(donor_options frameloom_pch_library COMPILE_OPTIONS)
    foreach(donor ${donors})
      target_include_directories(${donor} SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
      target_compile_definitions(${donor} PRIVATE ${wxWidgets_DEFINITIONS})
      target_compile_options(${donor} PRIVATE ${wx_flags})
      target_link_libraries(${donor} PRIVATE ${wxWidgets_LIBRARIES} Threads::Threads)
      target_precompile_headers(${donor} PRIVATE ${frameloom_pch_headers})
    endforeach()
    if(FRAMELOOM_TESTS_O0)
      target_compile_options(frameloom_pch_test PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
    endif()
    if(TARGET frameloom_pch_coverage)
      target_compile_options(frameloom_pch_coverage PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endif()
  if(FRAMELOOM_UNITY)
    frameloom_unity_groups()
  endif()
  frameloom_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^frameloom_pch_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(wx_flags)
      list(REMOVE_ITEM options ${wx_flags})
    endif()
    # Clang wants the fuzzer's coverage in a header as in the source: such libraries have a donor of their own.
    set(coverage FALSE)
    if(TARGET frameloom_pch_coverage AND "-fsanitize=fuzzer-no-link" IN_LIST options)
      list(REMOVE_ITEM options -fsanitize=fuzzer-no-link)
      set(coverage TRUE)
    endif()
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    if(DEFINED donor_options AND "${options}" STREQUAL "${donor_options}" AND NOT visibility AND pic)
      frameloom_uses_wx(${target} wx)
      if(wx)
        if(FRAMELOOM_TESTS_O0 AND type STREQUAL "EXECUTABLE" AND target MATCHES "_test$"
           AND NOT target IN_LIST frameloom_tests_optimised)
          target_precompile_headers(${target} REUSE_FROM frameloom_pch_test)
        elseif(type STREQUAL "EXECUTABLE")
          target_precompile_headers(${target} REUSE_FROM frameloom_pch_program)
        elseif(coverage)
          target_precompile_headers(${target} REUSE_FROM frameloom_pch_coverage)
        else()
          target_precompile_headers(${target} REUSE_FROM frameloom_pch_library)
        endif()
      endif()
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A batch is one file to GCC, so types of unnamed namespaces look like a header's.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(FRAMELOOM_HAVE_GOLD AND type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      target_link_options(${target} PRIVATE -fuse-ld=gold)
    endif()
    if(FRAMELOOM_TESTS_O0 AND type STREQUAL "EXECUTABLE" AND target MATCHES "_test$"
       AND NOT target IN_LIST frameloom_tests_optimised)
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
    elseif(FRAMELOOM_TESTS_O0 AND target IN_LIST frameloom_tests_optimised)
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    endif()
  endforeach()
endfunction()
