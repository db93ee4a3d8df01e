import QtQuick 2.5

// The store's strip of top documents under the welcome dialog's templates. The store client
// does not fetch them, so the strip takes no room and requests nothing.
Item {
    id: strip

    // The top documents to show; the strip is visible only when there are some.
    property var documents: []

    height: 0
    visible: documents.length > 0
}
