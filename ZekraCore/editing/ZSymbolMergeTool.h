#pragma once

#include "document/ZTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class ZExplorer;
class ZSymbol;

// The symbol merge tool of the page view, QML singleton "SymbolMerge". The user drags one
// symbol (the source) onto another (the target); on release the source's picture becomes the
// target's photo frame, mask frame or texture, or, in the curve modes, the target's curve bends
// the source through a curve effect. The kind of merge is the mode.
//
// A drag starts at the first move after a press on a symbol: the source is rendered into a new
// PNG file of the temporary folder. The release records target, source, mode and Control and
// ends the drag; the merge of that release runs when its render has answered (at once when it
// already has), as one undo step "ZSymbolMergeTool", and loads the picture from the file then.
// A failed render, or a target or source deleted or taken off the open document meanwhile,
// merges nothing. Every release keeps its own pending merge, so a new drag may start before an
// earlier render has answered.
//
// While dragging, the overlay outlines the target (its curve in the curve modes) and shows the
// source's picture at the pointer, at most 128 pixels wide.
class ZEKRACORE_EXPORT ZSymbolMergeTool : public ZTool
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged DESIGNABLE true)
public:
    enum Mode {
        // The picture as the target's photo frame, centred.
        PhotoCenterFrame = 0,
        // ... stretched, with borders of a fifth of the picture.
        PhotoStretchFrame = 1,
        // ... repeated along the borders.
        PhotoRepeatFrame = 2,
        // The picture's alpha as the photo frame's mask.
        PhotoMaskFrame = 3,
        // The picture's grey as a mask frame.
        MaskFrame = 4,
        // The picture as the texture of the target (its texture effect, or a 3D visual's
        // texture).
        BlenderTexture = 5,
        // The target's curve bends the source once (curve morph effect).
        CurveMorph = 6,
        // The source repeated along the target's curve (curve tile effect).
        CurveTile = 7,
        // The target's curve bends the source repeatedly (curve morph effect, repeat on).
        CurveWarp = 8
    };
    Q_ENUM(Mode)

    // Named "ZSymbolMergeTool", with its overlay, all mouse buttons and hover events, in mode
    // PhotoCenterFrame.
    explicit ZSymbolMergeTool(QQuickItem *parent = nullptr);
    // Pending merges whose render answers later merge nothing.
    ~ZSymbolMergeTool() override;

    Mode mode() const { return m_mode; }
    // A new value is stored, shows its cursor when the tool is in use (PhotoMaskFrame leaves
    // the cursor as it is) and emits modeChanged; the current value changes nothing.
    void setMode(Mode mode);

    // The target's outline (the target's curve, white under red, in the curve modes) and the
    // source's picture at the pointer. Runs on the render thread while the GUI thread waits.
    void paint(QPainter *painter) override;
    // ZTool's install, the mode's cursor, and a fresh state (a drag under way is abandoned).
    void onInstall(ZExplorer *view) override;
    // A fresh state, the normal cursor, then ZTool's uninstall.
    void onUninstall(ZExplorer *view) override;

signals:
    void modeChanged();

protected:
    // Control held or released; other keys go to ZTool.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // The symbol under the press becomes the one a drag carries.
    void mousePressEvent(QMouseEvent *event) override;
    // Starts the drag at the first move and follows the pointer, taking the symbol under it as
    // the target (in the curve modes only a single-path shape; anything else clears it).
    void mouseMoveEvent(QMouseEvent *event) override;
    // Records the merge of the drag and ends the drag; without target or source the selection
    // tool becomes current unless Control is held.
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The symbol under the pointer becomes the target.
    void hoverMoveEvent(QHoverEvent *event) override;

private:
    struct Merge;

    // Sets the mode's cursor on the page view; nothing in PhotoMaskFrame.
    void showModeCursor();
    // Forgets target, drag and Control; the drag's render, when it answers, merges nothing.
    void resetState();
    // Ctrl pressed (held true) or released: noted, taken, and the hover mark repainted. False,
    // with the event untouched, for any other key.
    bool takeCtrl(QKeyEvent *event, bool held);
    // The render of merge answered (rendered: the file was written).
    void onSourceRendered(const std::shared_ptr<Merge> &merge, bool rendered);
    // Runs a released merge whose render has answered.
    void finishMerge(const Merge &merge);
    // Steps of a merge that can run: the changes, inside one macro. False when nothing was
    // changed.
    bool applyMerge(const Merge &merge, ZSymbol *target, ZSymbol *source, QImage picture,
                    bool &targetWas3D);
    // The symbol the drag carries, or null.
    ZSymbol *dragSource() const;

    Mode m_mode = PhotoCenterFrame;
    // The symbol under the pointer, which becomes the target. Held weakly.
    QPointer<ZSymbol> m_hoverTarget;
    // The drag under way; null when none.
    std::shared_ptr<Merge> m_drag;
    // The source's picture shown at the pointer; null until its render has answered.
    QImage m_sourceImage;
    // The last pointer position of the drag, in tool coordinates.
    QPoint m_cursorPos;
    bool m_ctrlHeld = false;
};
