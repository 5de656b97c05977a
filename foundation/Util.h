// Small services of the windows and file operations: time-stamp ids, the
// table named by a query, the text in parentheses, the text editor that shows
// reports, and the help topics.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kelvo {

// A time-stamp id: the local date and time as the digits yyyymmddhhmmss in a
// double (31 Dec 2001 23:59:59 is 20011231235959). Used as ExpID, RcID, chart
// and cultivar ids; always written with all 14 digits (IdText).
double TimestampIdOf(int year, int month, int day, int hour, int minute, int second);

// Waits 1100 ms (so two ids in a row differ), then reads the local time once
// and sets id. False, with id unchanged, when the time cannot be read.
bool NewTimestampId(double& id);

// Tells whether a time-stamp id is taken already (in the file it is meant for).
using IdInUse = std::function<bool(double id)>;

// NewTimestampId, then, while inUse says the id is taken, the id of the next
// second (no further wait): ids made ahead of the clock (an import gives one
// per second without waiting) are passed over, never reused. False, with id
// unchanged, when the time cannot be read or a whole day of ids is taken.
bool NewTimestampId(double& id, const IdInUse& inUse);

// The time-stamp id one second after id (20011231235959 gives
// 20020101000000); id itself when it is not a valid time stamp.
double NextTimestampId(double id);

// An id as texts, tags and hidden lists hold it: all its digits, no blanks,
// never the exponent form (20011231235959), and the decimals of an id that
// has any, so that the text always reads back as the same id.
std::string IdText(double id);

// The table of a query: the text after "from" up to a "where", without its
// square brackets; a text without "from" is returned unchanged.
std::string TableFromSql(const std::string& sql);

// The text inside the last pair of parentheses of a text ending with ")":
// "Gainesville (UFGA)" gives "UFGA"; no "(" gives "".
std::string GetParenText(const std::string& text);

// 1 for the Windows 95/98 family, 2 for the NT family up to version 5, 0
// otherwise (always 0 here).
int GetWindowsVersion();

// Opens folder/file for reading, trying in turn: the editor named by the
// first item of notepad.ini in the program folder, the desktop's default
// viewer (xdg-open), and the program's own document viewer (the handler
// below). $VISUAL and $EDITOR are not used: they usually name an editor that
// runs in a terminal, which a program started from the desktop has not, so
// it would show nothing and never end. Programs are started with an argument
// list, never through a shell. taskId receives the started program's process id (0 when
// none was started). An editor named in notepad.ini that does not exist is
// said ("Notepad specified in notepad.ini not found, you need to specify
// correct file location.") before the others are tried; when nothing could
// show the file, the message names the file and notepad.ini. The window
// style is kept for the callers; it has no effect here.
void OpenInNotepad(const std::string& folder, const std::string& file, int windowStyle,
                   std::int32_t& taskId);
// The program's own viewer for a text file: true when it shows the file.
using DocumentViewerHandler = std::function<bool(const std::string& path)>;
void SetDocumentViewerHandler(DocumentViewerHandler handler);
// The message when nothing could show a report.
std::string NoEditorMessage(const std::string& path);

// Shows the help window at a topic: the hourglass shows while the handler the
// windows installed finds or creates the help window on KELVO.rtf of the
// program folder and searches the topic.
void ShowHelpTopic(const std::string& topic);
using HelpTopicHandler = std::function<void(const std::string& helpFile, const std::string& topic)>;
void SetHelpTopicHandler(HelpTopicHandler handler);

}  // namespace kelvo
