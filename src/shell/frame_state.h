// frame_state — whether a frame has anything new to show: the editor draws and presents
// only when what the window shows changed since the last present, or when the window
// system asks for its pixels again (exposed, shown, restored, resized, a message box
// closed over it).
//
// Each part of the window (the map view, the side panel, any overlay over the map area)
// writes a record of what it would draw now into the frame's SHOWNKEY: plain values that
// are equal exactly when the part would draw equal pixels (its layout, the ids and
// pictures it draws, the text of its lines). FRAMEGATE compares the whole key with the
// one of the last present. A new overlay joins with one call in PROG::Show, before the
// gate is asked:
//
//     overlay.shown_state(key);   // e.g. key.add(open); key.add(scroll); key.add_range(v)
//
// A part that forgets a value it draws from shows a stale picture until something else
// changes, so a record lists everything its drawing reads. Records are written in the
// same order every frame; they need no separators, as the parts are always the same.
//
// Each part closes its records with end_part(), so that the gate can also tell which
// parts changed: where the window's back buffer keeps the last frame (the software
// renderer), a frame may then draw only what changed over what is on screen, and send
// only those rectangles to the window system.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

// What the window would show now, as bytes. Its buffer is kept between frames, so a
// steady frame allocates nothing.
class SHOWNKEY {
public:
    static constexpr int PARTS_MAX = 8;  // parts a key is divided into at most

    std::vector<unsigned char> bytes;             // the records of this frame, in the order written
    size_t                     ends[PARTS_MAX] = {};  // bytes[ends[i - 1] .. ends[i]) are part i's records
    int                        parts = 0;         // parts closed so far

    void clear()
    {
        bytes.clear();
        parts = 0;
    }
    // The records written since the last part closed form the next part.
    void end_part()
    {
        if (parts < PARTS_MAX) ends[parts++] = bytes.size();
    }
    // A value of a plain type; padding must be zeroed by the caller (value-initialise).
    template <class T>
    void add(const T& value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "a record is plain bytes");
        add_bytes(&value, sizeof value);
    }
    // n values of a plain type, with their count, so that lists of different lengths
    // never read alike.
    template <class T>
    void add_range(const T* first, size_t n)
    {
        static_assert(std::is_trivially_copyable<T>::value, "a record is plain bytes");
        add(n);
        add_bytes(first, n * sizeof(T));
    }
    void add_bytes(const void* p, size_t n)
    {
        if (n == 0) return;
        const size_t at = bytes.size();
        bytes.resize(at + n);
        std::memcpy(bytes.data() + at, p, n);
    }
};

class FRAMEGATE {
public:
    // A frame drawn in part draws at most the map's parts (its changed region and the
    // highlight's two cells) and the panel's lines and previews.
    static constexpr int SENT_MAX = 13;

    SHOWNKEY now;              // filled by the parts for the frame being decided
    SHOWNKEY shown;            // what the last present showed
    bool     forced   = true;  // the next frame draws whatever the key says; true until the first present
    unsigned presents = 0;     // frames drawn and presented since start: a seam for tests
    unsigned partial  = 0;     // of those, frames that drew only what changed: a seam for tests
    // The window rectangles (pixels) the last present sent to the window system: those a
    // frame drawn only in part drew; empty when it sent the whole window.
    SDL_Rect sent[SENT_MAX] = {};
    int      sent_count = 0;

    // The key to fill for this frame, emptied.
    SHOWNKEY& begin();
    // True when this frame must be drawn and presented.
    bool must_draw() const;
    // True when part i reads the same now as at the last present (false when forced).
    bool part_same(int i) const;
    // The frame was drawn and presented from `now`.
    void presented();
    // The window's pixels are asked for again: the next frame draws.
    void force() { forced = true; }
};
