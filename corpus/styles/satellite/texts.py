# SPDX-License-Identifier: MIT
"""Words for the voices: sentences assembled from small phrase banks, per
genre (news, chat, drama, documentary, advertising, continuity)."""

PEOPLE = ["the minister", "the council", "local farmers", "the coach", "the committee", "residents",
          "the new director", "two climbers", "the harbour master", "scientists", "the union",
          "the mayor", "our reporter", "the band", "a spokeswoman", "the inspectors", "fans"]
PLACES = ["in the north", "on the coast", "in the capital", "near the border", "at the stadium",
          "along the river", "in the old town", "at the airport", "on the island", "in the valley",
          "outside the station", "in three regions", "across the south"]
ACTS = ["announced a new plan", "rejected the offer", "opened the bridge", "called for calm",
        "won the final", "delayed the vote", "found a rare species", "cut the price of tickets",
        "signed the agreement", "warned of flooding", "closed the factory", "returned home",
        "broke the record", "asked for more time", "started the repairs"]
TIMES = ["this morning", "on Tuesday", "late last night", "earlier today", "for the first time",
         "after ten years", "this week", "by the end of the month", "over the weekend"]
NEWS_END = ["Officials say more details will follow.", "The reaction has been mixed.",
            "Nobody was hurt.", "Talks continue tomorrow.", "It is the third time this year.",
            "Prices are expected to rise.", "The decision surprised many observers.",
            "A full report is expected next week."]
WEATHER = ["Rain will spread from the west tonight.", "Temperatures reach eighteen degrees by noon.",
           "Expect strong winds on the coast.", "A dry and bright start for most of us.",
           "Fog patches clearing by mid morning.", "Showers turning heavy later in the afternoon."]

CHAT = ["That was absolutely wonderful, wasn't it?", "I love that track, I really do.",
        "We have had so many messages tonight.", "Coming up after this, something a bit different.",
        "Let me tell you about this next one.", "You know, I saw them live years ago.",
        "Keep your requests coming in.", "That takes me right back.", "Now, here is a real classic.",
        "Our guest tonight has a brand new album out.", "Stay with us, there is plenty more to come.",
        "Thank you so much for joining us.", "What a voice, what a song.",
        "It went straight to number one in the spring.", "I think we can all agree on that one."]
QUESTIONS = ["So how did it all begin?", "What was that like for you?", "Did you expect this?",
             "And what happens next?", "Why do you think that is?", "Tell us about the new project.",
             "How long did that take?", "Was it difficult?"]
ANSWERS = ["Well, it started almost by accident.", "Honestly, it was terrifying at first.",
           "We never expected it to go this far.", "It took nearly two years of work.",
           "I think people were ready for something new.", "We just kept going, day after day.",
           "There were moments when I wanted to give up.", "My family helped more than anyone."]

DRAMA = ["Where were you last night?", "I told you not to come here.", "We need to talk.",
         "You don't understand what is at stake.", "Give me the keys.", "It wasn't my fault.",
         "Listen to me, please.", "They know everything.", "I can't do this any more.",
         "Then why did you lie?", "Sit down.", "How long have you known?", "It's over.",
         "Somebody has to tell her.", "Did anyone see you?", "Wait. Did you hear that?",
         "I waited for hours.", "Let's just go home.", "What do you want from me?",
         "Nobody leaves this room.", "I found the letter.", "You should have called."]
SHORT = ["Yes.", "No.", "Maybe.", "Why?", "Go.", "Now!", "Really?", "Fine.", "Stop.", "Okay."]

DOC = ["For thousands of years this valley has been shaped by water.",
       "In winter, the temperature falls far below freezing.",
       "Few people have ever seen this behaviour in the wild.",
       "The city grew rapidly during the last century.",
       "Every spring, the herds begin their long journey north.",
       "Engineers faced a problem that nobody had solved before.",
       "Beneath the surface lies a hidden world.",
       "The craftsmen still use the methods of their grandparents.",
       "By nightfall, the market is crowded with visitors.",
       "It would take another fifty years to finish the cathedral.",
       "The river carries sediment all the way to the sea.",
       "Today, only a handful of families remain in the village."]

BRANDS = ["Brightwell", "Nordica", "Velmont", "Arcadia", "Fresh Valley", "Orbis", "Kestrel",
          "Silverline", "Maple and Stone", "Luma", "Corvex", "Sunbay", "Tidewater", "Harlow"]
PRODUCTS = ["insurance", "coffee", "the new family car", "broadband", "yoghurt", "mobile plans",
            "holidays", "washing powder", "garden furniture", "headache tablets", "dog food",
            "kitchens", "savings accounts", "chocolate", "running shoes", "toothpaste"]
CLAIMS = ["Now with twice the power.", "Save up to forty percent.", "Only while stocks last.",
          "Available in all good stores.", "Because you deserve it.", "Try it today.",
          "Terms and conditions apply.", "Order online now.", "The taste you love.",
          "Nothing else comes close.", "Free delivery this weekend.", "Call now.",
          "Ask in store for details.", "Made with natural ingredients.", "New and improved."]
PROMO = ["Coming up next.", "Tonight at nine.", "This Sunday.", "Only on this channel.",
         "Don't miss the season finale.", "Starting next week.", "All new episodes.",
         "The award winning series returns.", "Later tonight.", "Stay with us."]
TITLES = ["The Long Harbour", "Northern Lights", "City of Glass", "The Inheritance", "Wild Coasts",
          "Kitchen Masters", "The Last Signal", "Deep Water", "Top Twenty", "Mountain Rescue"]
CHANNELS = ["Astra One", "Sky Gold", "Orbit Plus", "Channel Nine", "Star Vision", "Meridian"]


def pick(rng, bank, k=1):
    return " ".join(bank[i] for i in rng.choice(len(bank), size=k, replace=k > len(bank)))


def news(rng, sentences):
    out = []
    for _ in range(sentences):
        if rng.random() < 0.25:
            out.append(pick(rng, NEWS_END))
        else:
            out.append("%s %s %s %s." % (pick(rng, PEOPLE).capitalize(), pick(rng, ACTS),
                                          pick(rng, PLACES), pick(rng, TIMES)))
    return out


def chat(rng, sentences):
    return [pick(rng, CHAT) for _ in range(sentences)]


def drama(rng):
    return pick(rng, SHORT) if rng.random() < 0.2 else pick(rng, DRAMA, int(rng.integers(1, 3)))


def documentary(rng, sentences):
    return [pick(rng, DOC) for _ in range(sentences)]


def advert(rng, brand=None):
    brand = brand or pick(rng, BRANDS)
    lines = ["%s %s." % (brand, pick(rng, PRODUCTS)), pick(rng, CLAIMS)]
    if rng.random() < 0.6:
        lines.insert(0, pick(rng, CHAT if rng.random() < 0.3 else CLAIMS))
    lines.append("%s. %s" % (brand, pick(rng, CLAIMS)))
    return brand, lines


def promo(rng):
    return [pick(rng, PROMO), pick(rng, TITLES) + ".", pick(rng, PROMO)]


def billboard(rng):
    brand = pick(rng, BRANDS)
    return "%s is brought to you by %s, %s." % (pick(rng, TITLES), brand, pick(rng, PRODUCTS))


def ident(rng, channel):
    return rng.choice(["%s." % channel, "You're watching %s." % channel, "%s. Your channel." % channel])
