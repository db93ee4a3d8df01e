.pragma library
// Edit start times of the inputs. One continuous edit (a drag, a wheel turn, a held key) takes
// one start time when it begins and passes it with every value it sends, so the receiver can
// merge the whole edit into one undo step. The time is in milliseconds; two edits never share
// one, even when they begin within the same millisecond, since it is also the merge id.

var lastStartTime = 0

function next()
{
    var now = Date.now()
    lastStartTime = now > lastStartTime ? now : lastStartTime + 1
    return lastStartTime
}
