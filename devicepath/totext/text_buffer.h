// The growable UCS-2 text that every node renderer appends to, and AppendFormatted, the one way
// text is added to it.
#pragma once

#include <stdint.h>

// A UCS-2 text in boot-services pool, built by appending. Starts all zero; the first append
// allocates Text. Whoever finishes with it takes Text and releases it with FreePool.
struct TextBuffer {
  char16_t* Text;         // the text so far, ending in a 0 character; absent until an append
  uint64_t TextLength;    // characters of text, the terminating 0 not counted
  uint64_t AllocatedSize; // bytes of the Text block
  // Set when a piece could not be added (the pool refused to grow Text, or a renderer's
  // temporary copy failed): Text is then still a valid text, but not the whole one.
  bool Incomplete;
};

// Formats Format (8-bit characters, the format engine's directives; the text is UCS-2) with the
// arguments that follow and appends the result to Buffer, growing Text when it lacks room, to at
// least twice its allocation. Returns Buffer->Text after the append. When the pool cannot grow
// Text, the old text is kept, the piece is skipped and Buffer->Incomplete is set; nothing is ever
// written through an absent Text.
char16_t* AppendFormatted(TextBuffer* Buffer, const char* Format, ...);

// Makes room for a piece of Count characters that the caller writes itself, growing Text as
// AppendFormatted does for a piece of that length, and returns where the piece goes: the text
// already counts it and its 0 follows, so the caller must write all Count characters. When the
// pool cannot grow Text, nothing changes but Buffer->Incomplete, and the result is nullptr.
char16_t* AppendRoom(TextBuffer* Buffer, uint64_t Count);

// Grows Text to at least Size bytes (zero-filled past the text) before appending, so that a text
// whose usual size is known needs one allocation. False, with nothing changed, when the pool
// refuses; true when the allocation is already that large.
bool ReserveText(TextBuffer* Buffer, uint64_t Size);

// Gives an unused Buffer (all zero) a first block of Size bytes, at least 2, holding the empty
// text; only its 0 character is written, as a text written from the start needs no more.
// False, with nothing changed, when the pool refuses.
bool StartText(TextBuffer* Buffer, uint64_t Size);
