import Zekra 1.0
import "../../../common"

// Click the anchor on the base, the middle and the tip of each head in turn, head after head;
// a double click ends the arrow, its last head completed for it. A held drag adds points along
// its way.
MilitaryCreator { }
