#pragma once
#include <cstdint>

// A property page's dirty flag and the status notice its site hears for
// each change (0: none; else the site's PROPPAGESTATUS value). Pure, so the
// rules run natively too.
class PropertyPageDirty {
public:
    static constexpr uint32_t NoNotice = 0;
    static constexpr uint32_t DirtyNotice = 1;  // PROPPAGESTATUS_DIRTY
    static constexpr uint32_t CleanNotice = 4;  // PROPPAGESTATUS_CLEAN

    bool IsDirty() const { return dirty_; }

    // An edit: the site hears of it only when the page was clean.
    uint32_t Edited() {
        if (dirty_) return NoNotice;
        dirty_ = true;
        return DirtyNotice;
    }
    // The page has shown its objects' values: an edit made while filling the
    // boxes is no edit of the user's.
    uint32_t Filled() {
        if (!dirty_) return NoNotice;
        dirty_ = false;
        return CleanNotice;
    }
    // After every apply the page calls itself dirty again, and says so.
    uint32_t Applied() {
        dirty_ = true;
        return DirtyNotice;
    }

private:
    bool dirty_ = false;
};
