// Help: the help module: the manual's topics, read from QK4.HLP, and the
// help screens F1 opens.
//
// QK4.HLP is made at build time from docs/help.txt (UTF-8): a line
// "@ KEY Title" starts a topic, the lines after it are its text, a line
// "See: A B" names the topics it refers to, "#" lines are comments. KEY is
// a built-in word (its main row's name) or a topic name in capitals. The
// file is looked for beside the program, in ../share/qk from it, and then
// in the working directory; "The Help File is not available on this
// system" when none has it.
//
// Owns HelpTopics, loaded on the first F1 and kept.
// Errors: shown in message boxes, never left pending.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr char HelpFileName[] = "QK4.HLP";
constexpr char HelpIndexKey[] = "INDEX";

struct HelpTopic {
  std::string key;                 // CP437, as the tokenizer writes the word
  std::string title;               // CP437
  std::vector<std::string> lines;  // CP437, the text without the "See:" line
  std::vector<std::string> see;    // keys of the topics referred to
};

extern std::vector<HelpTopic> HelpTopics;

void InitHelpModule();
// Reads help text (UTF-8) into topics; false and `error` ("line 12: ...")
// when the text is not well formed or a reference names no topic.
bool ParseHelpText(std::string_view utf8, std::vector<HelpTopic>& topics, std::string& error);
// The topic whose key is `key`, or -1.
int FindHelpTopic(const std::vector<HelpTopic>& topics, std::string_view key);
// The built-in word at or before `position` (0-based) of a logical line, as
// its main row names it; "" when there is none.
std::string HelpWordAt(std::string_view text, int position);
// The topic F1 opens at `position` of a logical line: the word there when a
// topic has it as its key (LOCAL, ELSEIF), else the built-in word at or
// before it; -1 when neither has one.
int HelpTopicAt(const std::vector<HelpTopic>& topics, std::string_view text, int position);
// The help file's full name where it is found; "" when nowhere.
std::string FindHelpFile();
// The manual page (roff) made from the topics.
std::string ManualPage(const std::vector<HelpTopic>& topics);
// The help file's text for the topics: the form QK4.HLP is written in.
std::string HelpFileText(const std::vector<HelpTopic>& topics);

// F1 (the editor reaches it through EditorModules): saves the screen,
// shows the topic of the word at the cursor (the index when there is none),
// and restores the screen when the user leaves.
void HelpKey();
