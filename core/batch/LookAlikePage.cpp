#include "core/batch/LookAlikePage.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/HtmlPlaces.h"
#include "core/batch/PagePieces.h"
#include "core/batch/PageWindows.h"
#include "core/batch/PlacedRewrite.h"
#include "core/ocr/LineList.h"
#include "core/ocr/ReplacedText.h"
#include "core/ocr/cOCREngine.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <tuple>

namespace {

using Piece = std::function<void(std::u16string_view)>;
using HtmlPlaces::Kind;
using PlacedRewrite::Mend;
using PlacedRewrite::Spot;

// Reads the page once, handing on its text in parts; progress counts the
// bytes of reading of readings.
class OneReading {
public:
    OneReading(const BatchFiles::Paths& paths, const ProgressCallback& progress, int reading,
               int readings)
        : page_(BatchFiles::ReadingOfPage(paths.Source)), reader_(paths.Source, Chunk, &page_),
          progress_(progress), reading_(reading), readings_(readings) {}

    void Read(const Piece& take) {
        std::u16string text;
        while (reader_.AppendPart(text)) {
            take(text);
            text.clear();
            Told(progress_, reading_, readings_, reader_.BytesRead(), reader_.FileSize());
        }
    }

    // progress told that reading of readings has read done bytes of the
    // file's size.
    static void Told(const ProgressCallback& progress, int reading, int readings, std::size_t done,
                     std::size_t size) {
        if (!progress)
            return;
        size = std::max<std::size_t>(size, 1);
        progress((std::min(done, size) + reading * size) / readings, size);
    }

private:
    // The bytes read at a time: what stays between the reader and the
    // engine's pieces is about as much.
    static constexpr std::size_t Chunk = 1 << 18;

    PageReading page_;
    TextFileReader reader_;
    const ProgressCallback& progress_;
    int reading_;
    int readings_;
};

// Cuts a text handed in parts into the pieces the engine converts: each at
// least PagePieces::Step long, up to the first place after that where a
// piece may start (the rest of the text in one piece when there is none).
// Within a piece, take is also handed parts of it cut where the engine
// (with the options it converts them with) says one call makes the same of
// them, so that a piece is never held whole.
class PieceCutter {
public:
    PieceCutter(Piece take, const VentleCore& engine) : take_(std::move(take)), engine_(engine) {}

    void Add(std::u16string_view part) {
        text_ += part;
        for (;;) {
            // searched_ counts from where the piece starts, taken_ units before text_.
            const std::size_t from = searched_ > taken_ ? searched_ - taken_ : 0;
            const std::size_t at = text_.find(u"\r\n", from);
            if (at == text_.npos) {
                searched_ =
                    std::max(PagePieces::Step, taken_ + (text_.empty() ? 0 : text_.size() - 1));
                TakeSeamless(text_.size());
                return;
            }
            if (at + 2 >= text_.size()) {
                searched_ = taken_ + at; // what follows the line break is not known yet
                TakeSeamless(at + 2);
                return;
            }
            if (!PagePieces::IsPieceStart(std::u16string_view(text_), at + 2)) {
                searched_ = taken_ + at + 2;
                continue;
            }
            take_(std::u16string_view(text_).substr(0, at + 2));
            text_.erase(0, at + 2);
            searched_ = PagePieces::Step;
            taken_ = 0;
        }
    }
    void Finish() {
        if (!text_.empty())
            take_(text_);
        text_.clear();
    }

private:
    // Hands on what the text holds before limit up to its last seamless cut.
    void TakeSeamless(std::size_t limit) {
        const std::size_t cut =
            engine_.LastSeamlessCut(std::u16string_view(text_).substr(0, limit));
        if (cut == 0)
            return;
        take_(std::u16string_view(text_).substr(0, cut));
        text_.erase(0, cut);
        taken_ += cut;
    }

    Piece take_;
    const VentleCore& engine_;
    std::u16string text_;
    std::size_t searched_ = PagePieces::Step;
    // How much of the piece went to take already.
    std::size_t taken_ = 0;
};

// The look-alike step over a page handed in parts, a window at a time: a
// window ends at a cut of the page's reading (the reading goes on from there
// as on the whole page) that no occurrence of a target crosses, so the step
// on each window, from the reading's state at its start, gives the step on
// the whole page.
class PlacedWindows {
public:
    // Takes the plan of a window; false when no more windows are wanted.
    using Take = std::function<bool(const PlacedRewrite::Rewritten& window)>;

    PlacedWindows(const std::vector<std::u16string>& targets, PlacedRewrite::Mender mender,
                  Take take, std::size_t window)
        : targets_(targets), mender_(std::move(mender)), take_(std::move(take)), window_(window),
          next_(window),
          // Only a target that holds a ">" can cross a cut, which follows one.
          crossing_(std::any_of(targets.begin(), targets.end(), [](const std::u16string& target) {
              return target.find(u'>') != target.npos;
          })) {}

    void Add(std::u16string_view part) {
        if (stopped_)
            return;
        text_ += part;
        while (text_.size() >= next_ + Reach) {
            std::optional<std::pair<PlacedRewrite::Rewritten, HtmlPlaces::Cut>> planned =
                PlannedToCut();
            if (!planned) {
                next_ = text_.size() + window_; // nothing closes yet: a larger window
                return;
            }
            stopped_ = !take_(planned->first);
            if (stopped_) {
                text_.clear();
                return;
            }
            text_.erase(0, planned->second.at);
            state_ = std::move(planned->second.state);
            next_ = window_;
        }
    }
    void Finish() {
        if (!stopped_)
            take_(PlacedRewrite::Planned(text_, targets_, mender_, {}, nullptr, &state_));
        text_.clear();
    }

private:
    // How far a cut stays before the end of the text known: the reading of
    // what stands before it does not reach as far as that.
    static constexpr std::size_t Reach = 256;

    // The step on the text up to its last cut that no occurrence crosses.
    std::optional<std::pair<PlacedRewrite::Rewritten, HtmlPlaces::Cut>> PlannedToCut() {
        const std::size_t before = text_.size() - Reach;
        if (!crossing_) {
            auto planned =
                PlacedRewrite::PlannedToCut(text_, targets_, mender_, {}, state_, before);
            if (planned && planned->second.at == 0)
                return std::nullopt;
            return planned;
        }
        const std::optional<HtmlPlaces::Cut> cut = Uncrossed(before);
        if (!cut)
            return std::nullopt;
        // The plan reads its window, which stays until the next.
        crossed_.assign(text_, 0, cut->at);
        return std::pair{PlacedRewrite::Planned(crossed_, targets_, mender_, {}, nullptr, &state_),
                         *cut};
    }
    std::optional<HtmlPlaces::Cut> Uncrossed(std::size_t before) const {
        for (;;) {
            std::optional<HtmlPlaces::Cut> cut = HtmlPlaces::LastCut(text_, state_, before);
            if (!cut || cut->at == 0 || !Crossed(cut->at))
                return cut && cut->at > 0 ? cut : std::nullopt;
            before = cut->at - 1;
        }
    }
    // Whether an occurrence of a target crosses at.
    bool Crossed(std::size_t at) const {
        for (const std::u16string& target : targets_) {
            if (target.size() < 2)
                continue;
            if (at + target.size() - 1 > text_.size())
                return true; // not known yet
            const std::size_t from = at - std::min(at, target.size() - 1);
            const std::u16string_view around =
                std::u16string_view(text_).substr(from, at + target.size() - 1 - from);
            for (std::size_t found = around.find(target); found != around.npos;
                 found = around.find(target, found + 1))
                if (from + found < at && from + found + target.size() > at)
                    return true;
        }
        return false;
    }

    const std::vector<std::u16string>& targets_;
    PlacedRewrite::Mender mender_;
    Take take_;
    std::size_t window_;
    std::size_t next_;
    bool crossing_;
    bool stopped_ = false;
    std::u16string text_;
    // The window of a page whose targets may cross a cut.
    std::u16string crossed_;
    HtmlPlaces::ReadingState state_;
};

// Parts handed from one thread to the next, a few at a time.
template <typename Part> class PartQueue {
public:
    // At most most parts wait at a time.
    explicit PartQueue(std::size_t most) : most_(most) {}

    // False when the taking side has given up.
    bool Put(Part&& part) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return parts_.size() < most_ || abandoned_; });
        if (abandoned_)
            return false;
        parts_.push_back(std::move(part));
        ready_.notify_one();
        return true;
    }
    // The next part; false once the putting side has closed and every part
    // is taken. Rethrows what the putting side failed with.
    bool Take(Part& part) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !parts_.empty() || closed_; });
        if (parts_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return false;
        }
        part = std::move(parts_.front());
        parts_.pop_front();
        room_.notify_one();
        return true;
    }
    void Close(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        failure_ = std::move(failure);
        ready_.notify_all();
    }
    void Abandon() {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        room_.notify_all();
    }

private:
    std::size_t most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<Part> parts_;
    bool closed_ = false;
    bool abandoned_ = false;
    std::exception_ptr failure_;
};

// A stage of a pipeline on a thread of its own, putting its parts into
// out, which it closes when it ends, failed or not.
class Stage {
public:
    template <typename Queue, typename Run>
    Stage(Queue& out, Run run)
        : thread_([&out, run = std::move(run)] {
              try {
                  run();
                  out.Close({});
              } catch (...) {
                  out.Close(std::current_exception());
              }
          }) {}
    ~Stage() { thread_.join(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // What a stage throws when the next one has given up.
    struct Abandoned {};

private:
    std::thread thread_;
};

// Text handed to the next stage in batches of a useful size.
class Batches {
public:
    explicit Batches(PartQueue<std::u16string>& out) : out_(out) {}

    void Add(std::u16string_view part) {
        batch_ += part;
        if (batch_.size() >= Size)
            Finish();
    }
    void Finish() {
        if (!out_.Put(std::move(batch_)))
            throw Stage::Abandoned();
        batch_.clear();
    }

private:
    static constexpr std::size_t Size = 1 << 18;

    PartQueue<std::u16string>& out_;
    std::u16string batch_;
};

// Progress a stage on another thread makes, told from this one: once for
// each step it has gone on since the last.
class ProgressRelay {
public:
    explicit ProgressRelay(const ProgressCallback& progress) : progress_(progress) {}

    ProgressCallback Callback() {
        if (!progress_)
            return {};
        return [this](std::size_t done, std::size_t total) {
            total_.store(total);
            done_.store(done);
        };
    }
    void Report() {
        const std::size_t done = done_.load();
        if (progress_ && done > told_) {
            told_ = done;
            progress_(done, total_.load());
        }
    }

private:
    const ProgressCallback& progress_;
    std::atomic<std::size_t> done_ = 0;
    std::atomic<std::size_t> total_ = 0;
    std::size_t told_ = 0;
};

// Whether a look-alike goes where the occurrence stands: where a person
// reads it.
bool TakesLookAlike(const Spot& spot) {
    return spot.region && ReadByAPerson(*spot.region);
}

// What an occurrence there takes: the look-alike, safe for an attribute
// value.
std::u16string LookAlikeThere(const std::u16string& lookAlike, const Spot& spot) {
    return spot.region->kind == Kind::Value ? SafeForValue(lookAlike, spot.region->quote)
                                            : lookAlike;
}

// The targets in the order the look-alike step takes them: the longest
// first, list order among equals.
std::vector<std::size_t> Turns(const std::vector<std::u16string>& targets) {
    std::vector<std::size_t> order(targets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return targets[a].size() > targets[b].size();
    });
    return order;
}

// The engine in the state the step before the look-alikes leaves it in:
// the link targets encoded, nothing else.
void LinkTargetsOnly(VentleCore& core) {
    core.SetOptions(EnginePresets::LinkTargetsOnly(0, 1));
}

class LookAlikePage {
public:
    LookAlikePage(const BatchFiles::Paths& paths, const BatchOptions& options,
                  const ProgressCallback& progress, std::size_t window)
        : paths_(paths), options_(options), progress_(progress), window_(window) {}

    void Encode() {
        const PageReading reading = BatchFiles::ReadingOfPage(paths_.Source);
        // Any run of address characters is held whole.
        const WindowSizes sizes{.most = std::numeric_limits<std::size_t>::max()};
        const ScannedPage scan = *ScanPage(paths_.Source, reading, "/OFE", options_.seed, sizes,
                                           [this](std::size_t done, std::size_t size) {
                                               OneReading::Told(progress_, 0, Readings, done, size);
                                           });
        if (scan.size == 0) {
            BatchFiles::CopyOver(paths_);
            return;
        }
        units_ = scan.size;
        format_ = scan.format;
        readsUtf8_ = TextFileReader(paths_.Source, reading).ReadsUtf8();
        const BatchFiles::RepeatableDraws draws(scan.hash);
        wholePage_.xhtml = BatchFiles::IsXhtmlPage(paths_.Source, scan.start);
        // The strings of "-T" are to be protected: the engine must know them too.
        ocr_ = BatchFiles::OcrEngine(options_);
        std::u16string list;
        for (const std::u16string& address : scan.addresses)
            list += address + u"\r\n";
        if (!options_.customStringsFile.empty())
            list += BatchFiles::ReadLineList(options_.customStringsFile);
        if (list.empty())
            EncodeWithout();
        else
            EncodeWith(DistinctLineListItems(list));
    }

private:
    static constexpr int Readings = 3;

    // Without addresses or custom strings: the page encoded whole.
    void EncodeWithout() {
        VentleCore core(wholePage_, CodePage::ProgramTwoByteRule());
        TextFileWriter output(paths_.Destination, &format_, true);
        const bool utf8 = InUtf8(core, output);
        PieceCutter pieces(
            [&](std::u16string_view part) { Encode(core, Prepare(part, utf8), output); }, core);
        OneReading(paths_, progress_, 1, 2).Read([&](std::u16string_view part) {
            pieces.Add(part);
        });
        pieces.Finish();
        output.Commit();
    }

    void EncodeWith(const std::vector<std::u16string>& targets) {
        const Random::Draws linkDraws = Random::Draws::Current();
        // The engine that encodes the link targets of the whole page first
        // encodes the rest of it after the look-alike step: it goes on from
        // the state that step leaves it in (a comment the page does not
        // close stays open).
        VentleCore core(wholePage_, CodePage::ProgramTwoByteRule());
        LinkTargetsOnly(core);
        const std::map<std::size_t, std::u16string> lookAlikes =
            SeeLookAlikes(targets, core, linkDraws);
        core.InitializeProperty();
        core.SetOptions(EnginePresets::AroundLinks(wholePage_));
        TextFileWriter output(paths_.Destination, &format_, true);
        // The link targets are encoded again from the same draws, the page
        // around them from the draws after the look-alikes'.
        Random::Draws links = linkDraws;
        VentleCore linksCore(wholePage_, CodePage::ProgramTwoByteRule());
        LinkTargetsOnly(linksCore);
        const bool utf8 = InUtf8(core, output);
        const PlacedRewrite::Mender mender = [&](std::size_t target,
                                                 const Spot& spot) -> std::optional<Mend> {
            if (!TakesLookAlike(spot))
                return std::nullopt;
            return Mend{LookAlikeThere(lookAlikes.at(target), spot)};
        };
        // Four stages at once: the link targets encoded, the look-alikes
        // placed window by window, the result cut into the engine's pieces,
        // the rest encoded onto the file (on this thread, which draws for
        // it).
        // A batch of text goes from one stage to the next.
        PartQueue<std::u16string> linked(2);
        PartQueue<std::u16string> placed(2);
        PartQueue<Prepared> pieces(2);
        ProgressRelay relay(progress_);
        {
            // Every stage ends before the queues do, also when this one fails.
            struct Ending {
                PartQueue<std::u16string>& linked;
                PartQueue<std::u16string>& placed;
                PartQueue<Prepared>& pieces;
                ~Ending() {
                    linked.Abandon();
                    placed.Abandon();
                    pieces.Abandon();
                }
            };
            const Stage linking(linked, [&] {
                Batches batches(linked);
                EncodeLinkTargets(linksCore, relay.Callback(), 2, &links,
                                  [&](std::u16string_view part) { batches.Add(part); });
                batches.Finish();
            });
            const Stage placing(placed, [&] {
                Batches batches(placed);
                const Piece write = [&](std::u16string_view part) { batches.Add(part); };
                PlacedWindows windows(
                    targets, mender,
                    [&](const PlacedRewrite::Rewritten& window) {
                        window.WriteTo(write);
                        return true;
                    },
                    window_);
                for (std::u16string part; linked.Take(part);)
                    windows.Add(part);
                windows.Finish();
                batches.Finish();
            });
            const Stage preparing(pieces, [&] {
                // The engine's options stay as they are meanwhile.
                PieceCutter after(
                    [&](std::u16string_view part) {
                        if (!pieces.Put(Prepare(part, utf8)))
                            throw Stage::Abandoned();
                    },
                    core);
                for (std::u16string part; placed.Take(part);)
                    after.Add(part);
                after.Finish();
            });
            const Ending ending{linked, placed, pieces};
            for (Prepared piece; pieces.Take(piece);) {
                Encode(core, piece, output);
                relay.Report();
            }
        }
        relay.Report();
        output.Commit();
    }

    // How often each target takes its look-alike where: in text, or in a
    // value in a quote.
    using Counts = std::map<std::tuple<std::size_t, bool, char16_t>, std::size_t>;

    // The look-alike of each target the step gives one, drawn in its order
    // after the link targets' draws (linkDraws, which this thread's draws
    // now are); throws FileError when the page would grow past its limit.
    std::map<std::size_t, std::u16string> SeeLookAlikes(const std::vector<std::u16string>& targets,
                                                        VentleCore& core,
                                                        const Random::Draws& linkDraws) {
        std::set<std::size_t> unseen;
        for (std::size_t target = 0; target < targets.size(); ++target)
            if (!targets[target].empty())
                unseen.insert(target);
        const std::size_t size = SeeWindows(targets, core, unseen, nullptr, nullptr, progress_);
        std::map<std::size_t, std::u16string> lookAlikes;
        for (const std::size_t target : Turns(targets)) {
            if (targets[target].empty() || unseen.contains(target))
                continue;
            std::u16string alike;
            ocr_->Execute_OCR_step(targets[target], alike);
            lookAlikes.emplace(target, std::move(alike));
        }
        const std::size_t limit = BatchFiles::ResultLimit(units_);
        if (!MayOutgrow(targets, lookAlikes, size, limit))
            return lookAlikes;
        // How often each look-alike goes in where tells the result's size.
        Random::Draws draws = linkDraws;
        Counts counts;
        VentleCore counting(wholePage_, CodePage::ProgramTwoByteRule());
        LinkTargetsOnly(counting);
        std::size_t result = SeeWindows(targets, counting, unseen, &counts, &draws, {});
        for (const auto& [where, count] : counts) {
            const auto [target, value, quote] = where;
            const std::u16string& alike = lookAlikes.at(target);
            const std::size_t length = value ? SafeForValue(alike, quote).size() : alike.size();
            result = result - count * targets[target].size() + count * length;
        }
        BatchFiles::WithinLimit(paths_, [&] {
            if (!counts.empty() && result > limit)
                throw ResultTooLarge(limit);
        });
        return lookAlikes;
    }

    // Whether the look-alikes could make the page, size units long with its
    // link targets encoded, longer than limit: each occurrence they replace
    // is as long as its target.
    static bool MayOutgrow(const std::vector<std::u16string>& targets,
                           const std::map<std::size_t, std::u16string>& lookAlikes,
                           std::size_t size, std::size_t limit) {
        if (size > limit)
            return true;
        for (const auto& [target, alike] : lookAlikes) {
            std::size_t longest = alike.size();
            for (const char16_t quote : {u'\0', u'"', u'\''})
                longest = std::max(longest, SafeForValue(alike, quote).size());
            if (size * longest > limit * targets[target].size())
                return true;
        }
        return false;
    }

    // Reads the page with its link targets encoded (drawing from draws when
    // given) and the look-alike step's windows, without making the step's
    // texts: the targets that take their look-alike somewhere leave unseen;
    // counts, when given, counts where. The windows are read only until
    // every target is seen, unless counting. Returns the length of the page
    // with its link targets encoded.
    std::size_t SeeWindows(const std::vector<std::u16string>& targets, VentleCore& core,
                           std::set<std::size_t>& unseen, Counts* counts, Random::Draws* draws,
                           const ProgressCallback& progress) {
        const PlacedRewrite::Mender seen = [&](std::size_t target,
                                               const Spot& spot) -> std::optional<Mend> {
            if (!TakesLookAlike(spot))
                return std::nullopt;
            unseen.erase(target);
            if (counts) {
                const bool value = spot.region->kind == Kind::Value;
                ++(*counts)[{target, value, value ? spot.region->quote : u'\0'}];
            }
            return Mend{};
        };
        PlacedWindows windows(
            targets, seen,
            [&](const PlacedRewrite::Rewritten&) { return counts || !unseen.empty(); }, window_);
        std::size_t size = 0;
        EncodeLinkTargets(core, progress, 1, draws, [&](std::u16string_view part) {
            size += part.size();
            windows.Add(part);
        });
        windows.Finish();
        return size;
    }

    // Reading reading of the page (progress told of it) with its link
    // targets encoded, handed to take; the engine draws from draws when
    // given, else from the thread's.
    void EncodeLinkTargets(VentleCore& core, const ProgressCallback& progress, int reading,
                           Random::Draws* draws, const Piece& take) {
        // What takes the parts draws nothing.
        PieceCutter pieces(
            [&](std::u16string_view piece) {
                if (draws)
                    draws->Draw([&] { core.ConvertStrings(piece, u"", take); });
                else
                    core.ConvertStrings(piece, u"", take);
            },
            core);
        OneReading(paths_, progress, reading, Readings).Read([&](std::u16string_view part) {
            pieces.Add(part);
        });
        pieces.Finish();
    }

    // Whether the engine's last encoding goes through its UTF-8 scan: where
    // the file is read and written in UTF-8.
    bool InUtf8(const VentleCore& core, const TextFileWriter& output) const {
        return readsUtf8_ && output.WritesUtf8() && core.ConvertsUtf8();
    }

    // A part of the page ready for the engine's last encoding: in UTF-8
    // where that goes through the UTF-8 scan, but a part that UTF-8 cannot
    // hold (a lone surrogate) in UTF-16, for the UTF-16 scan.
    struct Prepared {
        bool utf8 = false;
        std::string bytes;
        std::u16string text;
    };
    static Prepared Prepare(std::u16string_view part, bool utf8) {
        Prepared prepared;
        prepared.utf8 = utf8 && Utf::AppendUtf8(part, prepared.bytes) == std::string::npos;
        if (!prepared.utf8)
            prepared.text = part;
        return prepared;
    }
    static void Encode(VentleCore& core, const Prepared& part, TextFileWriter& output) {
        if (part.utf8)
            core.ConvertUtf8(
                {reinterpret_cast<const char8_t*>(part.bytes.data()), part.bytes.size()},
                PagePieces::Utf8Writer(output));
        else
            core.ConvertStrings(part.text, u"",
                                [&output](std::u16string_view piece) { output.Write(piece); });
    }

    const BatchFiles::Paths& paths_;
    const BatchOptions& options_;
    const ProgressCallback& progress_;
    std::size_t window_;
    std::size_t units_ = 0;
    EngineOptions wholePage_ = EnginePresets::WholePage;
    std::unique_ptr<cOCREngine> ocr_;
    TextFormat format_;
    bool readsUtf8_ = false;
};

} // namespace

void EncodeLookAlikePage(const BatchFiles::Paths& paths, const BatchOptions& options,
                         const ProgressCallback& progress, std::size_t window) {
    LookAlikePage(paths, options, progress, window).Encode();
}
