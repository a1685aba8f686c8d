#pragma once

class QLabel;

// Keeps a label's text on the reading side of its page (the right in a right-to-left page),
// whatever the script of the text: a plain label follows its text's own direction, so a Latin song
// name would sit at the left of an Arabic sheet, away from its cover. The vertical alignment the
// label has stays; the side follows the label's direction as it is placed and whenever it changes.
void keepOnReadingSide(QLabel *label);
