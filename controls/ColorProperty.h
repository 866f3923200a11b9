#pragma once
// A published colour property reached by its index code: the getter reads the stored
// value, the setter goes through the control's SetIndexedColor (which also switches the
// scheme to csCustom and repaints as that control does).
#define TW_COLOR_PROPERTY(Name, Code) \
    TColor Name() const {             \
        return IndexedColor(Code);    \
    }                                 \
    void Set##Name(TColor value) {    \
        SetIndexedColor(Code, value); \
    }
