/*
 * Builds the caption and text of each help box and shows them through MessageBoxes. Each text
 * function joins short literals into one string and returns a fresh HelpBox by value, so no state
 * is kept between calls. Two of the texts begin with the shared opening sentences. The caller
 * passes the result to ShowHelp; the Task Complete window does this from its menus by way of
 * function pointers.
 */
#include "ui/help_texts.h"

#include "report/inventory_run.h"
#include "ui/message_boxes.h"

namespace tabulon {
namespace {

constexpr const char* kHelpCaption = "Tabulon Help Screen";
constexpr const char* kParagraph = "\r\r";

// CustomAppSelectionHelp and TaskCompleteHelp begin with these sentences. The blanks at the end
// separate them from the text that follows.
const char* const kOpening[] = {"Tabulon Maker - DIR acquires information ",
                                "about the files on your computer.  ",
                                "It collects directory data from a specified disk ",
                                "directory and ALL of its subdirectories.   "};

// Adds the pieces in order with nothing between them, so each piece has to bring its own blank:
// "files " and "on" give "files on", while "files" and "on" would give "fileson". A null pointer
// among the pieces is not allowed.
std::string Join(std::initializer_list<const char*> pieces) {
  std::string text;
  for (const char* p : pieces) text += p;
  return text;
}

// Returns a std::string, so that callers can put the result of Join after it with a plus sign.
std::string Opening() {
  std::string text;
  for (const char* p : kOpening) text += p;
  return text;
}

}  // namespace

// Spells out its own first sentences, which differ slightly from kOpening ("along with ALL"), so a
// change to kOpening does not reach this text.
HelpBox DirectorySelectionHelp() {
  return {kHelpCaption,
          Join({"Tabulon Maker - DIR acquires information ", "about the files on your computer.  ",
                "It collects directory data from a specified disk directory, along with ",
                "ALL of its subdirectories.  This is the 'Directory Selection' screen and ",
                "it is asking you for the name of a disk DIRECTORY (not name of a file).  ",
                "The Tabulon Maker - DIR will perform a 'DIR' command on that directory ",
                "and capture the result into disk files, for later processing and display. ",
                kParagraph, "[ FIRST TIME ? ]", kParagraph,
                "Try selecting a directory that has many subdirectories.  There is ",
                "only one caution -- if you select the entire disk, you may have ",
                "to wait a little while for the creation of some large data files.  ",
                "Welcome aboard, sit back and relax, nothing can go wrong..."})};
}

// Has a caption of its own in place of kHelpCaption.
HelpBox LicenseInformation() {
  return {"Tabulon Maker -- User License Help Screen", Join({"  ", " ", " ", " ", " "})};
}

// Neighbouring literals without a comma between them are fused into one piece by the language, so
// where a long line is split makes no difference to the text.
HelpBox CustomAppSelectionHelp() {
  return {kHelpCaption,
          Opening() + Join({"This Custom App file selection screen is asking you for ",
                            "the name of the executable file you wish to display the file "
                            "system data. [TRY SELECTING: C:\\WINDOWS\\NOTEPAD.EXE] "})};
}

// The warning after kParagraph has nearly the same wording as the one in WebBrowsersHelp, so a
// change to one usually belongs in the other too.
HelpBox SpreadsheetsHelp() {
  return {kHelpCaption,
          Join({"Tabulon Maker - DIR has direct links to ", "Excel or Lotus 1-2-3 Spreadsheets ",
                "on C: Drive.  For other brand spreadsheets, ",
                "or for spreadsheets on D: Drive (or other drives) ",
                "you need to use the Custom App selection ",
                "capability.  Note: 'Excel' is a Registered Trademark of ",
                "Microsoft Corp. and '1-2-3' is a Registered Trademark of ",
                "Lotus Development Corp.", kParagraph,
                "Warning: Everytime you select a Spreadsheet, a new Spreadheet task is activated.  ",
                "If you plan to select 'new' to capture another Directory and then activate a "
                "Spreadsheet, ",
                "you may want to close-out your previous session first.  There is no harm in "
                "activating more ",
                "than one -- just an inconvenience in having to close more than one task."})};
}

HelpBox WebBrowsersHelp() {
  return {kHelpCaption,
          Join({"Tabulon Maker - DIR has direct links to ", "Netscape or Internet Explorer ",
                "on C: Drive.  For other brand browsers, ",
                "or for browsers on D: Drive (or other drives) ",
                "you need to use the Custom App selection ",
                "capability.  Note: 'Netscape' is a Registered Trademark of ",
                "Netscape Communications Corp. and 'Internet Explorer' is a Registered Trademark "
                "of ",
                "Microsoft Corp.", kParagraph,
                "Warning: Everytime you select a Web Browser, a new Web Browser task is "
                "activated.  ",
                "If you plan to select 'new' to capture another Directory and then activate a Web "
                "Browser, ",
                "you may want to close-out your previous session first.  There is no harm in "
                "activating more ",
                "than one -- just an inconvenience in having to close more than one task."})};
}

// Notes #1 and #2 in the text follow the order of the two steps in the Task Complete window, where
// Label9 stands for choosing the application and Label10 for choosing the format.
HelpBox CustomAppsHelp() {
  return {kHelpCaption,
          Join({"Tabulon Maker - DIR allows you to use your own application in order ",
                "to display and save desired directory information.  ",
                "Your favorite Word Processor or Spreadsheet (etc.) ",
                "can easily access the newly produced data files.  ",
                "Once the Custom App has been selected (note #1), ",
                "the format needs to be selected: TEXT or HTML (note #2)."})};
}

// The file names come from the same constants that the TEXT and HTML buttons pass to the launcher,
// so the text follows when a name changes. They stand between quote marks that belong to the
// neighbouring pieces.
HelpBox TaskCompleteHelp() {
  return {kHelpCaption,
          Opening() +
              Join({"The purpose is to provide you a mechanism to manage ",
                    "the type and status of files on your computer system.", kParagraph,
                    "Two (2) files have just been created: '", Html_Report_Name, "' & '",
                    Text_Report_Name, "'. ",
                    "These files are located in the same directory as the Tabulon Maker.  The "
                    "'txt' file is a ",
                    "tab-delimited text file ready for direct import into a spreadsheet like "
                    "Excel. ",
                    "The 'html' file is in HTML Table format, ready for display on a Web Browser ",
                    "(capable of displaying HTML Tables).", kParagraph,
                    "Please select the Application & Format you desired... ",
                    "do you prefer a Spreadsheet that can be used to cut & paste a table into a "
                    "Word File, or ",
                    "would prefer a Web Page displaying the directory data, or how about your own "
                    "Custom App?"})};
}

// Show takes the text first and the caption second, while HelpBox holds the caption first. Both
// are strings, so the compiler would not notice them swapped.
void ShowHelp(MessageBoxes& boxes, const HelpBox& box) {
  boxes.Show(box.text, box.caption, kStyleOk);
}

}  // namespace tabulon
