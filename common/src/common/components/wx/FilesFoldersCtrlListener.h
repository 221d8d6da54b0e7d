// How the parts of the program's file browser talk to each other: the file list, the folder tree,
// the path bar and the dialog register as listeners of one another; the list asks filters of its own.
#pragma once

#include <cstdint>

#include "vesk/Array.h"
#include "vesk/FileSystem.h"
#include "vesk/Icon.h"
#include "vesk/Object.h"
#include "vesk/URI.h"

namespace common::components::wx {

// Check states: 0 unticked, 1 ticked, 2 partly ticked (a folder some of whose entries are ticked).
enum : int { kCheckNone = 0, kCheckTicked = 1, kCheckPartly = 2 };

class IFilesFoldersCtrlListenerBase {
public:
    virtual ~IFilesFoldersCtrlListenerBase() = default;

    // How the file list shows one entry: 1 selected, 2 partly selected folder.
    class CItemUriSelectionState : public vesk::CObject {
    public:
        // Keeps a private copy of the URI.
        CItemUriSelectionState(const vesk::IURI* uri, int state);

        vesk::P<vesk::IURI> uri;
        int state;
    };
};

// What the file list tells the folder tree and the dialog.
class IFilesFoldersListCtrlListener : public IFilesFoldersCtrlListenerBase {
public:
    virtual void onFolderOpened(vesk::IURI* uri) = 0;
    virtual void onItemCheckChanged(int state, vesk::IURI* uri) = 0;
    virtual void onFolderCreated(vesk::IURI* uri) = 0;
    virtual void onItemRenamed(vesk::IURI* oldURI, vesk::IURI* newURI) = 0;
    virtual void onFileOpened(vesk::IURI* uri) = 0;
    // The menu is shown only when every listener answers true; uris holds IURI.
    virtual bool canShowContextMenu(int x, int y, vesk::IArray* uris) = 0;
};

// What the folder tree tells the file list, the path bar and the dialog.
class IFilesFoldersTreeCtrlListener : public IFilesFoldersCtrlListenerBase {
public:
    // Both may be null: nothing is selected, or the volume went away.
    virtual void onFileSystemSelected(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) = 0;
    // uri may be null or empty.
    virtual void onFolderSelected(vesk::IURI* uri) = 0;
    // states holds CItemUriSelectionState.
    virtual void onSelectionStatesChanged(vesk::IArray* states) = 0;
    // path holds the levels from the top node down to the settled folder.
    virtual void onPathChanged(vesk::IArray* path) = 0;
    // uri is the node's, or null.
    virtual bool canShowContextMenu(int x, int y, vesk::IURI* uri) = 0;
};

// Offered every fetched entry in registration order; the first that refuses drops it.
class IFilesFoldersFilter {
public:
    virtual ~IFilesFoldersFilter() = default;
    virtual bool accept(vesk::IFileObject* object) = 0;
};

}  // namespace common::components::wx
