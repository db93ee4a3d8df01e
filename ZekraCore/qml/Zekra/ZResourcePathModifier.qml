import QtQuick 2.5

// The file of a resource (a page picture) and the button that replaces it: a ZFileSelector
// that shows the file's name only.
ZFileSelector {
    __nameOnly: true
}
