// The signatures the compose page offers: the entries of the user's
// Signature list that name a file, in a REPEAT_SIGNATURE block.
#pragma once
#include "platform/cstring.h"

class CTemplatePage;
class CPageOutput;

// The number of signatures to offer; 0 on a page without the user's
// settings.
int CountSignatures(CTemplatePage& page);
// The repeated signature's entry number in the list (what slSignature
// posts) and its file name.
void WriteSignatureIndex(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteSignatureName(CTemplatePage& page, const CString& tag, CPageOutput& output);
