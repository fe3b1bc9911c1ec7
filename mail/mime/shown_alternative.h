// Which alternative of a multipart/alternative entity a reader shows: the
// last one it can show, as the sender put the plainest first and the richest
// last. The others stay parts of the message, reachable for download.
#pragma once

class CMimeEntity;

// True for a multipart/alternative entity.
bool IsAlternative(const CMimeEntity& entity);

// The part of alternative to show: the last one that is plain or enriched
// text, HTML when showHtml, or a multipart whose first part is one of those
// (a nested alternative when it has one to show). With none of them, the
// first part; null for an entity without parts.
const CMimeEntity* ShownAlternative(const CMimeEntity& alternative, bool showHtml);
