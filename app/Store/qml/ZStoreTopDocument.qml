import QtQuick 2.5

// The store's strip of top documents under the welcome dialog's templates. The store client
// does not fetch them yet, so the strip takes no room and requests nothing.
Item {
    id: strip

    // The top documents the store delivered; none until the store fetches them.
    property var documents: []

    height: 0
    visible: documents.length > 0
}
