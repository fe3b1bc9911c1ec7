// Display variables: the DEFINE lines chosen for a message, a mailbox or a
// forwarded part, and the size of a message with its unit.
#pragma once
#include <cstdint>

#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteDisplayMailImage(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteDisplayPriority(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteDisplayMailSize(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteDisplayMailboxImage(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteDisplayForwardLink(CTemplatePage& page, const CString& tag, CPageOutput& output);

// A size with its unit as DISPLAY_MAILSIZE writes it. argument: the mode
// (0 bytes, 1 KB, 2 MB, 3 the unit that fits) and up to three unit texts.
CString FormatMailSize(uint32_t size, const char* argument);
// The same text written to output.
void WriteMailSize(CPageOutput& output, uint32_t size, const char* argument);
