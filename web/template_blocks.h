// The block constructs of the template language. A block line begins, at
// the very start of the line and ignoring ASCII case, with its marker:
//   <!--%REPEAT_name ... <!--%REPEATDONE_   the lines between, once per row
//   <!--%DEFINE_name ... <!--%DEFINEDONE_   the lines replace DEFINE texts
//   <!--%CONDITION_name ... <!--%CONDITIONDONE_   shown when name holds
// Text after the marker on a block line is not written. Blocks do not nest:
// inside a REPEAT or DEFINE block such lines are plain lines.
#pragma once
#include "platform/types.h"

class CPageOutput;
class CTemplatePage;
class CTemplateCursor;

constexpr const char kRepeatMarker[] = "<!--%REPEAT_";
constexpr const char kRepeatDoneMarker[] = "<!--%REPEATDONE_";
constexpr const char kDefineMarker[] = "<!--%DEFINE_";
constexpr const char kDefineDoneMarker[] = "<!--%DEFINEDONE_";
constexpr const char kConditionMarker[] = "<!--%CONDITION_";
constexpr const char kConditionDoneMarker[] = "<!--%CONDITIONDONE_";

// true when line begins with marker, ignoring ASCII case.
bool StartsWithMarker(const char* line, const char* marker);

// name: the text after the REPEAT marker. Reads the block's lines up to its
// end line and writes them once per repetition; an unknown name or an empty
// block writes nothing.
void RunRepeatBlock(CTemplatePage& page, const char* name, CTemplateCursor& cursor,
                    CPageOutput& output);
// name: the text after the DEFINE marker. Reads the block's lines into the
// page's DEFINE texts; writes nothing.
void RunDefineBlock(CTemplatePage& page, const char* name, CTemplateCursor& cursor);
// name: the text after the CONDITION marker. 1 shows the lines up to the
// next condition line, 0 hides them; an unknown name shows them.
int EvaluateCondition(CTemplatePage& page, const char* name);
