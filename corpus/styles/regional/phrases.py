# SPDX-License-Identifier: MIT
"""Made-up lines for the speakers: talk, news, commentary, and advertising copy."""

SUBJECTS = ["the council", "our valley", "the harbour", "the old mill", "the market", "my neighbour",
            "the ferry", "the school board", "the orchard", "the bypass", "the choir", "the bakery",
            "the weather", "the county fair", "the river", "the new bridge", "the museum"]
VERBS = ["says", "wants", "never thought about", "is rebuilding", "argues over", "remembers",
         "is planning", "will open", "has closed", "talked about", "is waiting for", "cannot afford"]
OBJECTS = ["a second car park", "the summer festival", "longer opening hours", "a new roof",
           "the night bus", "cheaper tickets", "the flood wall", "a bigger stage", "the old timetable",
           "the last harvest", "a cycle lane", "the footbridge", "another vote", "the town hall clock"]
TAGS = ["really", "to be honest", "you know", "as far as I can tell", "and that is that",
        "believe it or not", "right", "well", "at least this year"]
PRODUCTS = ["Harbour Kitchens", "Valley Motors", "Brightway Carpets", "Oakfield Dental",
            "Sunny Side Bakery", "Riverside Garden Centre", "Castle Insurance", "Quickfit Windows",
            "Meadow Dairy", "Northgate Furniture", "Bluewater Travel", "Summit Solar"]
OFFERS = ["half price this weekend only", "no deposit and nothing to pay until March",
          "free fitting on every order", "open seven days a week", "call now and save",
          "visit us today", "the best prices in the county", "while stocks last",
          "ask about our family discount", "family run since nineteen sixty"]
SPORT = ["he goes wide", "a lovely ball forward", "and that is a corner", "what a save",
         "the referee waves play on", "they are pressing high now", "shot, and over the bar",
         "into the box, cleared", "a free kick on the edge", "substitution for the home side",
         "that was close", "the crowd are on their feet"]


def sentence(rng):
    words = [SUBJECTS[rng.integers(len(SUBJECTS))], VERBS[rng.integers(len(VERBS))],
             OBJECTS[rng.integers(len(OBJECTS))]]
    if rng.random() < 0.4:
        words.append(TAGS[rng.integers(len(TAGS))])
    return " ".join(words)


def commentary(rng):
    return SPORT[rng.integers(len(SPORT))]


def advert(rng, product):
    return f"{product}. {OFFERS[rng.integers(len(OFFERS))]}. {product}."
