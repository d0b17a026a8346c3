// The jog move of the playlist: the selected line moves n places.
#include <algorithm>
#include <string>

#include "tonello/player/tmplay_form.h"

namespace qb::tonello {

void TMPlayForm::MovePlaylistItem(int n) {
    ListBusy = true;
    if (PlayListBox.itemIndex() < 0) PlayListBox.setItemIndex(PlayListBox.count() - 1);
    const int i = PlayListBox.itemIndex();
    if (i >= 0) {
        std::string line = PlayListBox.items()[i];
        PlayListBox.items().remove(i);
        const int to = std::clamp(i + n, 0, PlayListBox.count());
        PlayListBox.items().insert(to, std::move(line));
        PlayListBox.setItemIndex(to);
        PrepareNext();
    }
    ListBusy = false;
}

}  // namespace qb::tonello
